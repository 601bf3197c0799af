#pragma once
// Cases register themselves: every GILD_TEST, GILD_BENCH, GILD_TEST_F,
// GILD_TEST_P and GILD_TEST_T adds its entries to one process-wide list while
// the program starts, and gild::run_main(argc, argv) (run_options.hpp) runs
// them all as one table sorted by name. Two registered cases with one name
// stop that run before any output (status 101). A suite that hands run_main a
// table of its own runs that table; a registered case in none of its rows is
// named in a warning on standard error.
//
// Registration happens in the file that defines the case: keep the files of
// a suite in its executable, not in a static library, whose unreferenced
// objects the linker leaves out.

#include <cstddef>

#include "gild/entry.hpp"
#include "gild/run_options.hpp"

namespace gild {

namespace detail {

// Keeps `count` entries at `entries` on the list for the program's life.
// Defined at namespace scope, each one links itself in as it is made.
class Registration {
 public:
  Registration(const TestEntry* entries, std::size_t count) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() = default;

  const TestEntry* entries() const noexcept { return entries_; }
  std::size_t count() const noexcept { return count_; }
  const Registration* next() const noexcept { return next_; }

 private:
  const TestEntry* entries_;
  std::size_t count_;
  const Registration* next_;
};

// The newest registration; the list runs from there to the first.
const Registration* newest_registration() noexcept;

}  // namespace detail
}  // namespace gild
