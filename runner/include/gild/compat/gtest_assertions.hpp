#pragma once
// GoogleTest's assertions on gild's checks (gild/compat/gtest.hpp tells the
// whole mapping). Each EXPECT_ records its failure and the case goes on, as
// gild's expect_ checks do; each ASSERT_ ends the case, as gild's check_
// checks do -- by throwing, so that an ASSERT_ in a helper function ends the
// whole case, where GoogleTest returns from that helper alone. What follows
// a check with << is put on a line of its own under the check's text.
//
// The texts read as gild's checks': "assertion `a == b` failed", then each
// side's value with debug_text.

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gild/check_failures.hpp"
#include "gild/checks.hpp"
#include "gild/compare.hpp"
#include "gild/context.hpp"
#include "gild/debug_text.hpp"
#include "gild/expression.hpp"
#include "gild/float_checks.hpp"
#include "gild/skip.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

// What follows a check's <<: anything an ostream takes, bools as true and
// false, a null C string as (null).
class Message {
 public:
  Message() = default;
  Message(const Message& other) : stream_(other.stream_.str()) {}
  Message& operator=(const Message&) = delete;
  ~Message() = default;

  template <class T>
  Message& operator<<(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      stream_ << (value ? "true" : "false");
    } else if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const char*>) {
      if (value == nullptr) {
        stream_ << "(null)";
      } else {
        stream_ << value;
      }
    } else {
      stream_ << value;
    }
    return *this;
  }
  Message& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream_ << manipulator;
    return *this;
  }

  std::string GetString() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
};

// A predicate's answer with its explanation, for EXPECT_TRUE and
// EXPECT_FALSE.
class AssertionResult {
 public:
  explicit AssertionResult(bool success) : success_(success) {}
  explicit operator bool() const { return success_; }
  AssertionResult operator!() const {
    AssertionResult negated(!success_);
    negated.message_ = message_;
    return negated;
  }
  const char* message() const { return message_.c_str(); }
  const char* failure_message() const { return message(); }

  template <class T>
  AssertionResult& operator<<(const T& value) {
    message_ += (Message() << value).GetString();
    return *this;
  }

 private:
  bool success_;
  std::string message_;
};

inline AssertionResult AssertionSuccess() { return AssertionResult(true); }
inline AssertionResult AssertionFailure() { return AssertionResult(false); }
inline AssertionResult AssertionFailure(const Message& message) {
  return AssertionResult(false) << message.GetString();
}

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

namespace gild::compat::detail {

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class T>
concept has_print_to = requires(const T& value, std::ostream* stream) { PrintTo(value, stream); };
// clang-format on

}  // namespace gild::compat::detail

// GoogleTest's printing hook, a PrintTo(const T&, std::ostream*) beside the
// type, is how gild's checks show a T too.
template <class T>
requires ::gild::compat::detail::has_print_to<T>
struct gild::DebugPrinter<T> {
  static std::string text(const T& value) {
    std::ostringstream stream;
    PrintTo(value, &stream);
    return stream.str();
  }
};

namespace gild::compat::detail {

using ::gild::detail::Verdict;

// A failed check's text on its way out: the << message is added under it,
// then it is thrown or recorded as gild's checks do.
class GtestReport {
 public:
  GtestReport(::gild::detail::Disposition disposition, std::string text, SourceLocation where)
      : disposition_(disposition), text_(std::move(text)), where_(where) {}
  GtestReport(const GtestReport&) = delete;
  GtestReport& operator=(const GtestReport&) = delete;
  ~GtestReport() = default;

  void operator=(const testing::Message& message) {
    std::string extra = message.GetString();
    if (!extra.empty()) {
      text_ += '\n';
      text_ += extra;
    }
    ::gild::detail::report_failure(disposition_, std::move(text_), where_);
  }

 private:
  ::gild::detail::Disposition disposition_;
  std::string text_;
  SourceLocation where_;
};

// GTEST_SKIP's end: the case is reported ignored, with the message as the
// reason.
struct GtestSkip {
  [[noreturn]] void operator=(const testing::Message& message) const;
};

// SUCCEED's end: nothing.
struct GtestNothing {
  void operator=(const testing::Message&) const {}
};

using ::gild::detail::ExpressionText;

// The comparisons are gild's expression checks' with both operands given:
// "assertion `EXPECT_EQ(a, b)` failed" and the two values, a line diff for
// texts of several lines, a placeholder for a value with no way to print.
template <::gild::detail::Relation relation, class L, class R>
Verdict compare(const ExpressionText& text, const L& left, const R& right) {
  return ::gild::detail::expression_verdict<relation>(text, left, right);
}

Verdict truth_failure(const ExpressionText& text, const testing::AssertionResult& value);

// EXPECT_TRUE and EXPECT_FALSE take what converts to bool, and a
// testing::AssertionResult with its explanation.
template <class T>
Verdict truth(const ExpressionText& text, const T& value) {
  if constexpr (std::is_same_v<T, testing::AssertionResult>) {
    return truth_failure(text, value);
  } else {
    return ::gild::detail::expression_verdict(text, static_cast<bool>(value));
  }
}

// STREQ and its kin: C strings, either of them null.
Verdict c_strings(const ExpressionText& text, const char* left, const char* right, bool want_equal,
                  bool ignore_case);

// FLOAT_EQ and DOUBLE_EQ: within 4 units in the last place, never NaN.
template <class T>
Verdict ulps_equal(const ExpressionText& text, T left, T right) {
  if (::gild::detail::within_ulps(left, right, ::gild::detail::default_max_ulps)) return std::nullopt;
  return ::gild::detail::relation_failure_text(text, ::gild::debug_text(left), ::gild::debug_text(right));
}

Verdict near_failure(const ExpressionText& text, double left, double right, double tolerance);

// The exception checks: gild's verdict, naming the call as written.
Verdict with_call(Verdict verdict, std::string_view call);

}  // namespace gild::compat::detail

// Names, labels and statements cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)

// The statement form GoogleTest gives its checks: `if` with an else that
// takes the << message, inside a switch, so that an `else` after the check
// in the suite cannot pair with the `if` inside it.
#define GILD_DETAIL_GTEST_BLOCKER \
  switch (0)                      \
  case 0:                         \
  default:

#define GILD_DETAIL_GTEST_CHECK(disposition, ...)                                        \
  GILD_DETAIL_GTEST_BLOCKER                                                              \
  if (::gild::detail::Verdict gild_gtest_verdict = (__VA_ARGS__); !gild_gtest_verdict) { \
  } else                                                                                 \
    ::gild::compat::detail::GtestReport(disposition, ::std::move(*gild_gtest_verdict),   \
                                        ::gild::SourceLocation::current()) = ::testing::Message()

#define GILD_DETAIL_GTEST_EXPECT(...) GILD_DETAIL_GTEST_CHECK(::gild::detail::non_fatal, __VA_ARGS__)
#define GILD_DETAIL_GTEST_ASSERT(...) GILD_DETAIL_GTEST_CHECK(::gild::detail::fatal, __VA_ARGS__)

#define GILD_DETAIL_GTEST_TEXT(macro, ...) \
  ::gild::detail::ExpressionText { macro, #__VA_ARGS__, false }

#define GILD_DETAIL_GTEST_COMPARE(macro, relation, a, b)                                                   \
  ::gild::compat::detail::compare<::gild::detail::Relation::relation>(GILD_DETAIL_GTEST_TEXT(macro, a, b), \
                                                                      a, b)

#define EXPECT_EQ(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_EQ", equal, a, b))
#define EXPECT_NE(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_NE", not_equal, a, b))
#define EXPECT_LT(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_LT", less, a, b))
#define EXPECT_LE(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_LE", less_equal, a, b))
#define EXPECT_GT(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_GT", greater, a, b))
#define EXPECT_GE(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_COMPARE("EXPECT_GE", greater_equal, a, b))
#define ASSERT_EQ(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_EQ", equal, a, b))
#define ASSERT_NE(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_NE", not_equal, a, b))
#define ASSERT_LT(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_LT", less, a, b))
#define ASSERT_LE(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_LE", less_equal, a, b))
#define ASSERT_GT(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_GT", greater, a, b))
#define ASSERT_GE(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_COMPARE("ASSERT_GE", greater_equal, a, b))

#define GILD_DETAIL_GTEST_TRUTH(macro, negate, ...) \
  ::gild::compat::detail::truth(::gild::detail::ExpressionText{macro, #__VA_ARGS__, negate}, (__VA_ARGS__))
#define EXPECT_TRUE(...) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_TRUTH("EXPECT_TRUE", false, __VA_ARGS__))
#define ASSERT_TRUE(...) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_TRUTH("ASSERT_TRUE", false, __VA_ARGS__))
#define EXPECT_FALSE(...) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_TRUTH("EXPECT_FALSE", true, __VA_ARGS__))
#define ASSERT_FALSE(...) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_TRUTH("ASSERT_FALSE", true, __VA_ARGS__))

#define GILD_DETAIL_GTEST_STRINGS(macro, a, b, equal, ignore_case) \
  ::gild::compat::detail::c_strings(GILD_DETAIL_GTEST_TEXT(macro, a, b), a, b, equal, ignore_case)
#define EXPECT_STREQ(a, b) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_STRINGS("EXPECT_STREQ", a, b, true, false))
#define EXPECT_STRNE(a, b) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_STRINGS("EXPECT_STRNE", a, b, false, false))
#define EXPECT_STRCASEEQ(a, b) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_STRINGS("EXPECT_STRCASEEQ", a, b, true, true))
#define EXPECT_STRCASENE(a, b) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_STRINGS("EXPECT_STRCASENE", a, b, false, true))
#define ASSERT_STREQ(a, b) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_STRINGS("ASSERT_STREQ", a, b, true, false))
#define ASSERT_STRNE(a, b) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_STRINGS("ASSERT_STRNE", a, b, false, false))
#define ASSERT_STRCASEEQ(a, b) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_STRINGS("ASSERT_STRCASEEQ", a, b, true, true))
#define ASSERT_STRCASENE(a, b) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_STRINGS("ASSERT_STRCASENE", a, b, false, true))

#define GILD_DETAIL_GTEST_ULPS(macro, type, a, b) \
  ::gild::compat::detail::ulps_equal<type>(GILD_DETAIL_GTEST_TEXT(macro, a, b), a, b)
#define EXPECT_FLOAT_EQ(a, b) GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_ULPS("EXPECT_FLOAT_EQ", float, a, b))
#define EXPECT_DOUBLE_EQ(a, b) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_ULPS("EXPECT_DOUBLE_EQ", double, a, b))
#define ASSERT_FLOAT_EQ(a, b) GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_ULPS("ASSERT_FLOAT_EQ", float, a, b))
#define ASSERT_DOUBLE_EQ(a, b) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_ULPS("ASSERT_DOUBLE_EQ", double, a, b))

#define GILD_DETAIL_GTEST_NEAR(macro, a, b, tolerance) \
  ::gild::compat::detail::near_failure(GILD_DETAIL_GTEST_TEXT(macro, a, b, tolerance), a, b, tolerance)
#define EXPECT_NEAR(a, b, tolerance) \
  GILD_DETAIL_GTEST_EXPECT(GILD_DETAIL_GTEST_NEAR("EXPECT_NEAR", a, b, tolerance))
#define ASSERT_NEAR(a, b, tolerance) \
  GILD_DETAIL_GTEST_ASSERT(GILD_DETAIL_GTEST_NEAR("ASSERT_NEAR", a, b, tolerance))

// The exception checks run the statement where it stands, as GoogleTest's
// do (a lambda could not name a structured binding under clang 14), and
// jump to the report's else with the failure's text.
#define GILD_DETAIL_GTEST_THROW_CHECK(disposition, label, macro, attempt)                             \
  GILD_DETAIL_GTEST_BLOCKER                                                                           \
  if (::gild::detail::Verdict gild_gtest_verdict{}; true) {                                           \
    attempt if (gild_gtest_verdict) {                                                                 \
      gild_gtest_verdict = ::gild::compat::detail::with_call(::std::move(gild_gtest_verdict), macro); \
      goto label;                                                                                     \
    }                                                                                                 \
  } else                                                                                              \
  label:                                                                                              \
    ::gild::compat::detail::GtestReport(disposition, ::std::move(*gild_gtest_verdict),                \
                                        ::gild::SourceLocation::current()) = ::testing::Message()

#define GILD_DETAIL_GTEST_THROWS(disposition, label, macro, type, statement)        \
  GILD_DETAIL_GTEST_THROW_CHECK(                                                    \
      disposition, label, macro,                                                    \
      try {                                                                         \
        statement;                                                                  \
        gild_gtest_verdict = ::gild::detail::nothing_thrown_text(&typeid(type));    \
      } catch (const type&) {} catch (...) {                                        \
        gild_gtest_verdict = ::gild::detail::unexpected_thrown_text(&typeid(type)); \
      })
#define GILD_DETAIL_GTEST_ANY_THROW(disposition, label, macro, statement)  \
  GILD_DETAIL_GTEST_THROW_CHECK(                                           \
      disposition, label, macro, try {                                     \
        statement;                                                         \
        gild_gtest_verdict = ::gild::detail::nothing_thrown_text(nullptr); \
      } catch (...){})
#define GILD_DETAIL_GTEST_NO_THROW(disposition, label, macro, statement) \
  GILD_DETAIL_GTEST_THROW_CHECK(                                         \
      disposition, label, macro,                                         \
      try { statement; } catch (...) { gild_gtest_verdict = ::gild::detail::thrown_text(); })

#define EXPECT_THROW(statement, type)                                                                \
  GILD_DETAIL_GTEST_THROWS(::gild::detail::non_fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                           "EXPECT_THROW(" #statement ", " #type ")", type, statement)
#define ASSERT_THROW(statement, type)                                                            \
  GILD_DETAIL_GTEST_THROWS(::gild::detail::fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                           "ASSERT_THROW(" #statement ", " #type ")", type, statement)
#define EXPECT_ANY_THROW(statement)                                                                     \
  GILD_DETAIL_GTEST_ANY_THROW(::gild::detail::non_fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                              "EXPECT_ANY_THROW(" #statement ")", statement)
#define ASSERT_ANY_THROW(statement)                                                                 \
  GILD_DETAIL_GTEST_ANY_THROW(::gild::detail::fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                              "ASSERT_ANY_THROW(" #statement ")", statement)
#define EXPECT_NO_THROW(statement)                                                                     \
  GILD_DETAIL_GTEST_NO_THROW(::gild::detail::non_fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                             "EXPECT_NO_THROW(" #statement ")", statement)
#define ASSERT_NO_THROW(statement)                                                                 \
  GILD_DETAIL_GTEST_NO_THROW(::gild::detail::fatal, GILD_DETAIL_CAT(gild_gtest_thrown_, __LINE__), \
                             "ASSERT_NO_THROW(" #statement ")", statement)

// No `if` in these: they always fail.
#define FAIL()                                                                                              \
  GILD_DETAIL_GTEST_BLOCKER                                                                                 \
  ::gild::compat::detail::GtestReport(::gild::detail::fatal, "Failed", ::gild::SourceLocation::current()) = \
      ::testing::Message()
#define ADD_FAILURE()                                                      \
  GILD_DETAIL_GTEST_BLOCKER                                                \
  ::gild::compat::detail::GtestReport(::gild::detail::non_fatal, "Failed", \
                                      ::gild::SourceLocation::current()) = ::testing::Message()
#define GTEST_FAIL FAIL
#define SUCCEED()           \
  GILD_DETAIL_GTEST_BLOCKER \
  ::gild::compat::detail::GtestNothing() = ::testing::Message()
#define GTEST_SUCCEED SUCCEED
#define GTEST_SKIP()        \
  GILD_DETAIL_GTEST_BLOCKER \
  ::gild::compat::detail::GtestSkip() = ::testing::Message()

// SCOPED_TRACE(message): a gild::Context line for the rest of the scope.
#define SCOPED_TRACE(message)                                                     \
  const ::gild::Context GILD_DETAIL_CAPTURE_CAT(gild_gtest_trace_, __COUNTER__) { \
    (::testing::Message() << (message)).GetString()                               \
  }

// NOLINTEND(bugprone-macro-parentheses)
