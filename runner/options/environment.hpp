#pragma once
// The environment as a session sees it: every variable the runner reads, read
// once when the session starts and only looked up afterwards. Reading it again
// later would race with a case that calls setenv on another thread (getenv is
// not safe against that), and would let a case change the run under itself.
//
// A value that is not valid UTF-8 stops the session, like any other bad
// value, for the variables whose row says so; for the others it counts as
// unset (variables.hpp).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/expected.hpp"

namespace gild {

// The value of an environment variable when it is set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The name of a variable whose value is not valid UTF-8.
struct NonUtf8Variable {
  std::string_view name;
};

// "the value of <name> is not valid UTF-8"
std::string non_utf8_variable_message(std::string_view name);

class EnvironmentSnapshot {
 public:
  // How a variable is read: the process's environment, or a table in tests.
  using RawLookup = std::function<const char*(const char* name)>;

  // Reads every runner variable; the first whose value is not UTF-8, and
  // whose row makes that an error, is the error.
  static Expected<EnvironmentSnapshot, NonUtf8Variable> take(const RawLookup& read);
  // The same from the process's environment, copied now for the support tier
  // too (gild/start_environment.hpp).
  static Expected<EnvironmentSnapshot, NonUtf8Variable> take_from_process();

  // A name that is not one of the runner's is a programming error: it fails
  // on the main thread.
  std::optional<std::string> value(std::string_view name) const;

  // A lookup of this snapshot, valid while the snapshot lives.
  EnvLookup lookup() const;

 private:
  EnvironmentSnapshot() = default;
  std::vector<std::pair<std::string_view, std::optional<std::string>>> values_;
};

}  // namespace gild
