#pragma once
// gild::Case: what GILD_TEST and GILD_BENCH (test_macros.hpp) define, one
// TestEntry with setters named after the markings, for gild::table.

#include <span>
#include <string_view>

#include "gild/entry.hpp"

namespace gild {

struct Case {
  TestEntry entry;

  // The case must fail / must fail with a message that contains `text`.
  constexpr Case should_fail() const { return with_should_fail(ShouldFail::Yes()); }
  constexpr Case should_fail(std::string_view text) const {
    return with_should_fail(ShouldFail::YesWithText(text));
  }

  // Not run unless the command line asks for ignored cases.
  constexpr Case ignored() const {
    Case result = *this;
    result.entry.ignore = true;
    result.entry.ignore_message.reset();
    return result;
  }
  constexpr Case ignored(std::string_view why) const {
    Case result = *this;
    result.entry.ignore = true;
    result.entry.ignore_message = why;
    return result;
  }

  // Unit (the default), Integration, DocExample or Unknown: selects the
  // time limits and the JUnit class name.
  constexpr Case kind(TestKind test_kind) const {
    Case result = *this;
    result.entry.test_kind = test_kind;
    return result;
  }

  // Never runs beside any other case.
  constexpr Case serial() const {
    Case result = *this;
    result.entry.serial = true;
    return result;
  }

  // Runs in a process of its own, whatever the run's isolation.
  constexpr Case isolated() const {
    Case result = *this;
    result.entry.isolated = true;
    return result;
  }

  // Holds the named resources: no two cases that hold one name run at once.
  // The names must outlive the case (a namespace-scope array).
  constexpr Case holding(std::span<const std::string_view> names) const {
    Case result = *this;
    result.entry.resources = names;
    return result;
  }

  // Texts that GILD_TAGS selects by; they must outlive the case.
  constexpr Case tagged(std::span<const std::string_view> names) const {
    Case result = *this;
    result.entry.tags = names;
    return result;
  }

 private:
  constexpr Case with_should_fail(ShouldFail should_fail) const {
    Case result = *this;
    result.entry.should_fail = should_fail;
    return result;
  }
};

}  // namespace gild
