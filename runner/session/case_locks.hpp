#pragma once
// Which cases may start beside the ones running: a serial case only when
// nothing runs and then nothing beside it; a case holding resources only when
// no running case holds one of their names. The scheduler asks before it
// starts a case and tells when one ends; it never waits here.

#include <cstddef>
#include <string_view>
#include <unordered_set>

#include "gild/entry.hpp"

namespace gild {

class CaseLocks {
 public:
  // Whether any entry declares a lock: without one, nothing is asked.
  static bool any_declared(const TestEntry& entry) { return entry.serial || !entry.resources.empty(); }

  bool can_start(const TestEntry& entry) const;
  void take(const TestEntry& entry);
  void release(const TestEntry& entry);

 private:
  std::size_t running_ = 0;
  bool serial_running_ = false;
  // Views into the entries' marks, which outlive the run.
  std::unordered_set<std::string_view> held_;
};

}  // namespace gild
