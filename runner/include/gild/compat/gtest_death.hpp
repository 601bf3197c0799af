#pragma once
// GoogleTest's death tests on gild's death checks (gild/death_checks.hpp):
// the statement runs in a child process, and the check holds when the child
// ends as asked and its standard error has a match for the pattern.
//
//   EXPECT_DEATH(statement, pattern)            the child exits with a status
//   ASSERT_DEATH(statement, pattern)              other than 0 or is killed
//   EXPECT_EXIT(statement, predicate, pattern)  predicate(wait status) holds:
//   ASSERT_EXIT(statement, predicate, pattern)    testing::ExitedWithCode(n),
//                                                 testing::KilledBySignal(s),
//                                                 or a callable of one's own
//   EXPECT_DEATH_IF_SUPPORTED, ASSERT_DEATH_IF_SUPPORTED   as EXPECT_DEATH
//
// The pattern is a std::regex (ECMAScript), searched for in the child's
// standard error, where GoogleTest's is a POSIX extended expression on
// Linux; the patterns death tests use (plain text, ., .*, [...], ^, $)
// mean the same in both. A gMock matcher as the pattern is not taken. The
// failure names the macro as written and says how the child ended:
//
//   assertion `EXPECT_EXIT(std::exit(1), testing::ExitedWithCode(3), "")` failed
//    child: exited with status 1
//   stderr: ""

#include <sys/wait.h>

#include <string_view>

#include "gild/compat/gtest_assertions.hpp"
#include "gild/death_checks.hpp"

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

class ExitedWithCode {
 public:
  explicit ExitedWithCode(int exit_code) : exit_code_(exit_code) {}
  bool operator()(int exit_status) const {
    return WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == exit_code_;
  }

 private:
  int exit_code_;
};

class KilledBySignal {
 public:
  explicit KilledBySignal(int signum) : signum_(signum) {}
  bool operator()(int exit_status) const {
    return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == signum_;
  }

 private:
  int signum_;
};

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

namespace gild::compat::detail {

// EXPECT_DEATH's predicate: anything but a clean exit.
struct Dies {
  bool operator()(int exit_status) const {
    return !(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0);
  }
};

template <class F, class P>
Verdict death_verdict(std::string_view macro, F callable, const P& predicate, std::string_view pattern) {
  const ::gild::detail::DeathEnd end = ::gild::detail::death_end_of(callable);
  if (end.skipped) return std::nullopt;
  using Kind = ::gild::detail::DeathEnd::Kind;
  const bool ended = end.kind == Kind::exited || end.kind == Kind::killed;
  const bool as_asked = ended && static_cast<bool>(predicate(end.wait_status));
  return ::gild::detail::death_failure(macro, end, as_asked, &pattern, false);
}

}  // namespace gild::compat::detail

#define GTEST_HAS_DEATH_TEST 1

// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_GTEST_DEATH(disposition, macro, predicate, statement, pattern) \
  GILD_DETAIL_GTEST_CHECK(disposition, ::gild::compat::detail::death_verdict(      \
                                           macro, [&] { statement; }, predicate, pattern))

#define EXPECT_DEATH(statement, pattern)                                                           \
  GILD_DETAIL_GTEST_DEATH(::gild::detail::non_fatal, "EXPECT_DEATH(" #statement ", " #pattern ")", \
                          ::gild::compat::detail::Dies{}, statement, pattern)
#define ASSERT_DEATH(statement, pattern)                                                       \
  GILD_DETAIL_GTEST_DEATH(::gild::detail::fatal, "ASSERT_DEATH(" #statement ", " #pattern ")", \
                          ::gild::compat::detail::Dies{}, statement, pattern)
#define EXPECT_EXIT(statement, predicate, pattern)                                                           \
  GILD_DETAIL_GTEST_DEATH(::gild::detail::non_fatal,                                                         \
                          "EXPECT_EXIT(" #statement ", " #predicate ", " #pattern ")", predicate, statement, \
                          pattern)
#define ASSERT_EXIT(statement, predicate, pattern)                                                           \
  GILD_DETAIL_GTEST_DEATH(::gild::detail::fatal,                                                             \
                          "ASSERT_EXIT(" #statement ", " #predicate ", " #pattern ")", predicate, statement, \
                          pattern)
#define EXPECT_DEATH_IF_SUPPORTED(statement, pattern) EXPECT_DEATH(statement, pattern)
#define ASSERT_DEATH_IF_SUPPORTED(statement, pattern) ASSERT_DEATH(statement, pattern)
// NOLINTEND(bugprone-macro-parentheses)
