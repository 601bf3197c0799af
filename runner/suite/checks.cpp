// The failure texts of the checks in checks.hpp.

#include "gild/checks.hpp"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/current_exception.hpp"

namespace gild {
namespace {

using Line = std::pair<std::string_view, std::string>;

// Label lines right-aligned one column past the longest label, as the
// "  left: " and " right: " lines are.
std::string labelled_lines(std::initializer_list<Line> lines) {
  std::size_t width = 0;
  for (const Line& line : lines) width = std::max(width, line.first.size());
  std::string text;
  for (const Line& line : lines) {
    text += '\n';
    text.append(width + 1 - line.first.size(), ' ');
    text += line.first;
    text += ": ";
    text += line.second;
  }
  return text;
}

std::string throws_head(const std::type_info& expected) {
  return "assertion `throws " + type_name(expected) + "` failed";
}

// For a check of any exception type.
constexpr std::string_view throws_any_head = "assertion `throws` failed";

// The type of the exception being handled, and its message when it has one.
std::string thrown_lines() {
  std::string type = "`" + current_exception_type_name() + "`";
  try {
    throw;
  } catch (const std::exception& error) {
    return labelled_lines({{"thrown", std::move(type)}, {"message", quoted_text(error.what())}});
  } catch (...) {
    return labelled_lines({{"thrown", std::move(type)}});
  }
}

}  // namespace

std::string comparison_failure_text(std::string_view expression, std::string_view context,
                                    std::string_view left, std::string_view right) {
  std::string text = "assertion `";
  text += expression;
  text += "` failed";
  if (!context.empty()) {
    text += ": ";
    text += context;
  }
  return text + labelled_lines({{"left", std::string(left)}, {"right", std::string(right)}});
}

namespace detail {

void fail_nothing_thrown(const std::type_info& expected, SourceLocation where) {
  fail(throws_head(expected) + ": nothing was thrown", where);
}

void fail_other_thrown(const std::type_info& expected, SourceLocation where) {
  fail(throws_head(expected) + ": another exception was thrown" + thrown_lines(), where);
}

void fail_wrong_message(const std::type_info& expected, std::string_view message, std::string_view text,
                        SourceLocation where) {
  fail(throws_head(expected) + ": the message does not contain the expected text" +
           labelled_lines({{"message", quoted_text(message)}, {"expected substring", quoted_text(text)}}),
       where);
}

void fail_nothing_thrown(SourceLocation where) {
  fail(std::string(throws_any_head) + ": nothing was thrown", where);
}

void fail_wrong_message(std::string_view message, std::string_view text, SourceLocation where) {
  fail(std::string(throws_any_head) + ": the message does not contain the expected text" +
           labelled_lines({{"message", quoted_text(message)}, {"expected substring", quoted_text(text)}}),
       where);
}

void fail_no_message(SourceLocation where) {
  fail(std::string(throws_any_head) + ": the thrown value has no message" + thrown_lines(), where);
}

void fail_other_message(const std::type_info* expected, std::string_view message, std::string_view exact,
                        SourceLocation where) {
  const std::string head = expected == nullptr ? std::string(throws_any_head) : throws_head(*expected);
  fail(head + ": the message is not the expected one" +
           labelled_lines({{"message", quoted_text(message)}, {"expected message", quoted_text(exact)}}),
       where);
}

void fail_thrown(SourceLocation where) { fail("assertion `does not throw` failed" + thrown_lines(), where); }

void fail_bad_tolerance(std::string_view tolerance, SourceLocation where) {
  fail("check_near: the tolerance must be a number of at least 0, not " + std::string(tolerance), where);
}

}  // namespace detail
}  // namespace gild
