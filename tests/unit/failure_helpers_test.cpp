/*
 * Fixes the exact texts that the failure helpers produce: how values and strings are printed, what
 * check_eq, check and unwrap put into the Failure they throw, and how error codes are described.
 * The throwing helpers are called inside a try block with FAIL() after the call, so a helper that
 * returns normally fails the test. Since whole messages are compared, a change of wording or
 * spacing in a helper shows up here.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gild/checks.hpp"
#include "gild/error.hpp"
#include "gild/expected.hpp"

namespace {

TEST(DebugText, ShowsValuesAsEqualityFailuresPrintThem) {
  // Bytes print as numbers, not as the characters they might encode.
  EXPECT_EQ(gild::debug_text(std::vector<std::uint8_t>{78, 111, 10}), "[78, 111, 10]");
  EXPECT_EQ(gild::debug_text(std::vector<std::uint8_t>{}), "[]");
  EXPECT_EQ(gild::debug_text(-1), "-1");
  EXPECT_EQ(gild::debug_text(std::int32_t{2147483647}), "2147483647");
  EXPECT_EQ(gild::debug_text(std::uint64_t{18446744073709551615ULL}), "18446744073709551615");
  EXPECT_EQ(gild::debug_text(true), "true");
  EXPECT_EQ(gild::debug_text("a\"b"), "\"a\\\"b\"");
}

TEST(QuotedText, EscapesQuotesBackslashesAndControls) {
  // Invalid bytes are escaped one at a time: the cut-off sequence before `A` becomes \xe2\x82 and
  // the letter survives. The control U+0085 is escaped although it is valid UTF-8, while U+00A0 is
  // kept. The nul row passes its length because a plain literal would stop at the zero byte. Two
  // literals are split because a hex escape would otherwise swallow the following `c` or `A`.
  const std::pair<std::string, std::string> cases[] = {
      {"Boom", "\"Boom\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"line\nbreak\ttab\rcr", "\"line\\nbreak\\ttab\\rcr\""},
      {std::string("nul\0", 4), "\"nul\\0\""},
      {"\x1b[31m\x7f", "\"\\x1b[31m\\x7f\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"c1\xC2\x85"
       "control",
       "\"c1\\u0085control\""},
      {"nbsp\xC2\xA0", "\"nbsp\xC2\xA0\""},
      {"bad\xFF\xC3", "\"bad\\xff\\xc3\""},
      {"cut\xE2\x82"
       "A",
       "\"cut\\xe2\\x82A\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(gild::quoted_text(text), quoted);
}

TEST(CheckEq, RaisesTheThreeLineTextAtTheCallersPosition) {
  // Names the line of the check_eq call, which must stay exactly two lines below this one.
  const int line = __LINE__ + 2;
  try {
    gild::check_eq(1, 0, "exit code mismatch for list_empty");
    FAIL() << "check_eq did not throw";
  } catch (const gild::Failure& failure) {
    EXPECT_EQ(failure.message(),
              "assertion `left == right` failed: exit code mismatch for list_empty\n"
              "  left: 1\n"
              " right: 0");
    EXPECT_EQ(failure.where().line(), static_cast<unsigned>(line));
    EXPECT_STREQ(failure.where().file_name(), "tests/unit/failure_helpers_test.cpp");
  }
}

TEST(CheckEq, WithoutContextAndForByteLists) {
  try {
    gild::check_eq(std::vector<std::uint8_t>{78, 111, 10}, std::vector<std::uint8_t>{});
    FAIL() << "check_eq did not throw";
  } catch (const gild::Failure& failure) {
    EXPECT_EQ(failure.message(), "assertion `left == right` failed\n  left: [78, 111, 10]\n right: []");
  }
  EXPECT_NO_THROW(gild::check_eq(7, 7));
}

// Byte lists are written straight into the message: every digit count, the
// list against a text, a list of one and an empty one, with and without
// context, read exactly as debug_text gives them.
TEST(CheckEq, ByteListMessagesMatchTheirDebugTexts) {
  // Builds the expected text from its parts, so that the rows do not depend on the code that
  // writes byte lists directly. An empty context drops the colon as well.
  const auto equality_failure_text = [](std::string_view context, std::string_view left,
                                        std::string_view right) {
    return "assertion `left == right` failed" +
           (context.empty() ? std::string() : ": " + std::string(context)) +
           "\n  left: " + std::string(left) + "\n right: " + std::string(right);
  };
  // Values on both sides of each change in digit count: 9 and 10, 99 and 100, and the largest
  // byte.
  const std::vector<std::uint8_t> every_width = {0, 9, 10, 99, 100, 255, 7};
  const std::vector<std::uint8_t> one = {42};
  const std::vector<std::uint8_t> none;
  // Generic so that vectors, arrays and strings go through the same path. If check_eq does not
  // throw, the fixed text it returns matches no expected message.
  const auto message_of = [](const auto& left, const auto& right, std::string_view context) {
    try {
      gild::check_eq(left, right, context);
    } catch (const gild::Failure& failure) {
      return failure.message();
    }
    return std::string("(no failure)");
  };
  EXPECT_EQ(message_of(every_width, one, ""),
            equality_failure_text("", "[0, 9, 10, 99, 100, 255, 7]", "[42]"));
  EXPECT_EQ(message_of(one, none, "stdout mismatch"), equality_failure_text("stdout mismatch", "[42]", "[]"));
  EXPECT_EQ(message_of(none, every_width, ""),
            equality_failure_text("", "[]", gild::debug_text(every_width)));
  const std::array<std::uint8_t, 2> pair = {1, 200};
  EXPECT_EQ(message_of(pair, std::array<std::uint8_t, 2>{1, 201}, "arrays"),
            equality_failure_text("arrays", "[1, 200]", "[1, 201]"));
  EXPECT_EQ(message_of(std::string("a"), std::string("b"), ""), equality_failure_text("", "\"a\"", "\"b\""));
}

// A long mismatch's message leaves room at its end for the failure report's
// header, so that the runner can put it in front without a copy.
TEST(CheckEq, LongMessagesHaveRoomForTheReportHeader) {
  // Each 120 takes five characters with its comma and space. The last one lacks those two, but the
  // brackets add two, so the list is 5 * 100000 = 500000 characters long.
  const std::vector<std::uint8_t> long_list(100000, 120);
  try {
    gild::check_eq(long_list, std::vector<std::uint8_t>{});
    FAIL() << "check_eq did not throw";
  } catch (gild::Failure& failure) {
    // Taking the message empties the Failure, which is why it is caught by a reference that is not
    // const and why what() is empty afterwards.
    const std::string message = failure.take_message();
    EXPECT_EQ(message.size(), std::string_view("assertion `left == right` failed\n  left: ").size() +
                                  5 * long_list.size() - 2 + 2 + std::string_view("\n right: []").size());
    // Spare capacity, not size, is what counts: text of up to 1024 bytes can be added without a
    // new allocation.
    EXPECT_GE(message.capacity() - message.size(), std::size_t{1024});
    EXPECT_STREQ(failure.what(), "") << "the message was taken";
  }
}

TEST(Check, PassesOrRaisesItsMessage) {
  EXPECT_NO_THROW(gild::check(true, "never"));
  try {
    gild::check(false, "assertion failed: ready");
    FAIL() << "check did not throw";
  } catch (const gild::Failure& failure) {
    EXPECT_STREQ(failure.what(), "assertion failed: ready");
  }
}

TEST(Unwrap, GivesTheValueOrAnUnexpectedErrorFailure) {
  EXPECT_EQ(gild::unwrap(gild::Expected<int>(5)), 5);
  try {
    (void)gild::unwrap(gild::Expected<int>(std::error_code(ENOENT, std::system_category())));
    FAIL() << "unwrap did not throw";
  } catch (const gild::Failure& failure) {
    // An unwrapped error is reported with its kind, its number and the system's text, the same
    // form that describe_error gives below.
    EXPECT_EQ(failure.message(), "unexpected error: NotFound (os error 2): No such file or directory");
  }
}

// Codes of the system and the generic category are described alike, with kind and number, whereas
// the library's own Errc gives its text alone. ENOLINK shows the fallback: an error without a kind
// name of its own is "Other". The numbers and texts are those of Linux.
TEST(DescribeError, NamesKindCodeAndText) {
  EXPECT_EQ(gild::describe_error(std::error_code(EPIPE, std::system_category())),
            "BrokenPipe (os error 32): Broken pipe");
  EXPECT_EQ(gild::describe_error(std::error_code(EACCES, std::generic_category())),
            "PermissionDenied (os error 13): Permission denied");
  EXPECT_EQ(gild::describe_error(gild::Errc::not_yet_implemented), "not yet implemented!");
  EXPECT_EQ(gild::error_text(gild::Errc::invalid_utf8), "stream did not contain valid UTF-8");
  EXPECT_EQ(gild::error_text(std::error_code(ENOENT, std::system_category())), "No such file or directory");
  EXPECT_EQ(gild::error_kind(std::error_code(EXDEV, std::system_category())), "CrossesDevices");
  EXPECT_EQ(gild::error_kind(std::error_code(ENOLINK, std::system_category())), "Other");
}

}  // namespace
