#pragma once
// gild::Case: what GILD_TEST and GILD_BENCH (test_macros.hpp) define, one
// TestEntry with setters named after the markings, for gild::table.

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

 private:
  constexpr Case with_should_fail(ShouldFail should_fail) const {
    Case result = *this;
    result.entry.should_fail = should_fail;
    return result;
  }
};

}  // namespace gild
