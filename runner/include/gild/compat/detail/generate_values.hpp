#pragma once
// Cases that run once per generated value, on gild's sections: a value list
// met at one place of a case (GENERATE) is a row of sibling sections there,
// one per value, and each run of the body enters the first unfinished one,
// so the case runs once per value, times the sections inside, times the
// values of the lists met after it. A value's section is only known to the
// section tracker once the run before it leaves the one before: the frame
// then names the next one without entering it, and the case runs again.
//
// GenerateFrame lives for one run of a case's body (the compatibility
// headers' case functions make one); a section of those headers closes the
// value sections opened inside it before it closes itself (close_from). Not
// API.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/fail.hpp"
#include "gild/sections.hpp"
#include "gild/source_location.hpp"

namespace gild::detail::compat {

class GenerateFrame {
 public:
  GenerateFrame() : outer_(current_slot()) { current_slot() = this; }
  GenerateFrame(const GenerateFrame&) = delete;
  GenerateFrame& operator=(const GenerateFrame&) = delete;
  ~GenerateFrame() {
    close_from(0);
    current_slot() = outer_;
  }

  static GenerateFrame* current() noexcept { return current_slot(); }

  // The index of the value this run takes from the list of `count` values
  // met at `where`.
  std::size_t choose(std::size_t count, SourceLocation where) {
    for (std::size_t index = 0; index < count; ++index) {
      OpenValue& value = open_.emplace_back();
      value.scope.emplace(value_name(index, count), where);
      if (*value.scope) {
        value.index = index;
        value.count = count;
        value.where = where;
        return index;
      }
      open_.pop_back();
    }
    // A section beside the list was entered in this run: the list's values
    // wait for a run of their own.
    return 0;
  }

  std::size_t depth() const noexcept { return open_.size(); }

  // Leaves the value sections opened since `depth` was that, innermost
  // first, naming the next value of each list for a later run.
  void close_from(std::size_t depth) noexcept {
    while (open_.size() > depth) {
      const std::size_t next = open_.back().index + 1;
      const std::size_t count = open_.back().count;
      const SourceLocation where = open_.back().where;
      open_.pop_back();
      if (next < count) {
        try {
          const SectionScope named(value_name(next, count), where);
        } catch (...) {
          // Out of memory: the values after this one are not run.
        }
      }
    }
  }

 private:
  struct OpenValue {
    std::optional<SectionScope> scope;
    std::size_t index = 0;
    std::size_t count = 0;
    SourceLocation where;
  };

  static std::string value_name(std::size_t index, std::size_t count) {
    return "generated value " + std::to_string(index + 1) + " of " + std::to_string(count);
  }

  static GenerateFrame*& current_slot() noexcept {
    static thread_local GenerateFrame* frame = nullptr;
    return frame;
  }

  GenerateFrame* outer_;
  std::deque<OpenValue> open_;
};

// One value of `values` for this run of the case.
template <class T>
T generated_value(std::vector<T> values, SourceLocation where) {
  if (values.empty()) fail("GENERATE: the list of values is empty", where);
  GenerateFrame* frame = GenerateFrame::current();
  const std::size_t index = frame != nullptr ? frame->choose(values.size(), where) : 0;
  return std::move(values[index]);
}

// A section of a compatibility header: leaves the value sections opened
// inside it before it leaves itself.
class CompatSection {
 public:
  CompatSection(std::string_view name, SourceLocation where)
      : frame_(GenerateFrame::current()), depth_(frame_ != nullptr ? frame_->depth() : 0),
        scope_(name, where) {}
  CompatSection(const CompatSection&) = delete;
  CompatSection& operator=(const CompatSection&) = delete;
  ~CompatSection() {
    if (frame_ != nullptr) frame_->close_from(depth_);
  }

  explicit operator bool() const noexcept { return static_cast<bool>(scope_); }

 private:
  GenerateFrame* frame_;
  std::size_t depth_;
  SectionScope scope_;
};

}  // namespace gild::detail::compat
