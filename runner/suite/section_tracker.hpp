#pragma once
// The sections of one case across the runs of its body: which ones exist,
// which are finished, which the current run entered. A section is finished
// when a run left it without entering a section inside it, or left it
// normally with every section inside finished; a section that an exception
// left after a section inside it ran stays open, so that the sections after
// the failing one, which that run never met, still run. The body itself is
// finished by the same rule at the end of each run.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "gild/source_location.hpp"

namespace gild::detail {

class SectionTracker {
 public:
  // Starts a run of the body from its first statement.
  void start_run();
  // Whether the run enters the section met here.
  bool enter(std::string_view name, SourceLocation where);
  // The run leaves the innermost section it entered.
  void leave(bool by_exception);
  // The run ends; by an exception, it may have missed sections after the
  // one that failed.
  void end_run(bool by_exception);
  // The body must run again: a section met so far is not finished, or a run
  // that an exception ended may have missed some.
  bool has_unfinished() const;
  // No section was ever met.
  bool unused() const noexcept { return nodes_.empty(); }
  // `in section "a" > "b"` for the run's sections; empty outside any.
  std::string run_path_line() const;

 private:
  struct Node {
    std::string name;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::size_t parent = 0;
    std::vector<std::size_t> children;
    bool finished = false;
    bool child_entered = false;  // in the current run
  };

  // A section is known by its parent, name and position.
  using Key = std::tuple<std::size_t, std::string, std::uint32_t, std::uint32_t>;

  std::vector<Node> nodes_;  // the case itself first, once a section is met
  std::map<Key, std::size_t, std::less<>> index_;
  std::size_t current_ = 0;
  std::vector<std::size_t> run_path_;
};

}  // namespace gild::detail
