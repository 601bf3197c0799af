// The failure texts of the comparisons, check_near, the exception checks and
// check_ok (checks.hpp).

#include "gild/checks.hpp"

#include <exception>
#include <string>
#include <utility>

#include "base/current_exception.hpp"
#include "gild/error.hpp"
#include "suite/failure_text.hpp"

namespace gild {
namespace detail {
namespace {

// The operands are called left and right to match the labels that sides_text gives the two values.
// A value outside the enumeration gives an empty expression.
std::string_view expression_of(Relation relation) {
  switch (relation) {
    case Relation::equal: return "left == right";
    case Relation::not_equal: return "left != right";
    case Relation::less: return "left < right";
    case Relation::less_equal: return "left <= right";
    case Relation::greater: return "left > right";
    case Relation::greater_equal: return "left >= right";
  }
  return {};
}

std::string sides_text(std::string_view expression, std::string_view context, ShownValue left,
                       ShownValue right) {
  return failure_text(expression, context, {{"left", left}, {"right", right}});
}

// "throws std::out_of_range", or "throws" where any type will do.
std::string throws_assertion(const std::type_info* expected) {
  return expected == nullptr ? std::string("throws") : "throws " + type_name(*expected);
}

// Inside a handler: the type of the exception being handled, and its
// message when it has one.
std::string thrown_lines_text(std::string_view assertion, std::string_view reason) {
  // Appended: g++ 12 -O3 warns of a false overlap for `"`" + name + "`"` here.
  std::string type = "`";
  type += current_exception_type_name();
  type += '`';
  try {
    throw;
  } catch (const std::exception& error) {
    // Only a std::exception has a message to quote. The text is built inside the handler, while
    // the exception that owns what() is still alive.
    return failure_text(assertion, reason, {{"thrown", type}, {"message", quoted_text(error.what())}});
  } catch (...) {
    // Any other thrown value, an int for example, is shown by its type alone.
    return failure_text(assertion, reason, {{"thrown", type}});
  }
}

}  // namespace

std::string comparison_failure_text(Relation relation, std::string_view context, const DebugSide& left,
                                    const DebugSide& right) {
  return sides_text(expression_of(relation), context, left, right);
}

std::string near_failure_text(std::string_view tolerance, std::string_view context, const DebugSide& left,
                              const DebugSide& right) {
  // The tolerance's text becomes part of the assertion: "0.5" gives "|left - right| <= 0.5".
  return sides_text("|left - right| <= " + std::string(tolerance), context, left, right);
}

std::string bad_tolerance_text(std::string_view tolerance) {
  return "check_near: the tolerance must be a number of at least 0, not " + std::string(tolerance);
}

// Nothing is in flight here, so unlike the two functions below this one may be called outside a
// handler.
std::string nothing_thrown_text(const std::type_info* expected) {
  return failure_text(throws_assertion(expected), "nothing was thrown", {});
}

// Call it only while an exception is being handled: thrown_lines_text rethrows it to look at it,
// and a bare throw with nothing to rethrow ends the process.
std::string unexpected_thrown_text(const std::type_info* expected) {
  // Any type would do, so what was thrown is no std::exception.
  if (expected == nullptr) return thrown_lines_text("throws", "the thrown value has no message");
  return thrown_lines_text(throws_assertion(expected), "another exception was thrown");
}

// Needs an exception being handled, as above; there is no reason to give, so the context stays
// empty.
std::string thrown_text() { return thrown_lines_text("does not throw", {}); }

// Returns nullopt for a match and the failure text otherwise. For the message "index 7 out of
// range", the wanted text "out of range" matches with contains but not as the whole message. Both
// comparisons heed case, and an empty wanted text is contained in every message.
Verdict message_mismatch(const std::type_info* expected, MessageMatch match, std::string_view message,
                         std::string_view wanted) {
  const bool by_part = match == MessageMatch::contains;
  if (by_part ? message.find(wanted) != std::string_view::npos : message == wanted) return std::nullopt;
  // The labels follow the kind of match, so the reader can tell whether a part or the whole
  // message was asked for.
  return failure_text(
      throws_assertion(expected),
      by_part ? "the message does not contain the expected text" : "the message is not the expected one",
      {{"message", quoted_text(message)},
       {by_part ? "expected substring" : "expected message", quoted_text(wanted)}});
}

std::string unexpected_error_text(std::string_view description) {
  return "unexpected error: " + std::string(description);
}

// Describes the code first, then shares the wording of the overload above, so both kinds of error
// read alike.
std::string unexpected_error_text(const std::error_code& error) {
  return unexpected_error_text(describe_error(error));
}

}  // namespace detail

// Takes the expression as text, for comparisons that have no Relation; the layout of the two sides
// is the same as for those that do.
std::string comparison_failure_text(std::string_view expression, std::string_view context,
                                    std::string_view left, std::string_view right) {
  return detail::sides_text(expression, context, left, right);
}

void fail_unexpected(std::string_view description, SourceLocation where) {
  // The failure stands at the position the caller passed in, not at this line.
  fail(detail::unexpected_error_text(description), where);
}

}  // namespace gild
