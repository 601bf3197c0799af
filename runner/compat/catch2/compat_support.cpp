// What the Catch2 and doctest compatibility headers keep out of line: the
// registration of their cases through gild's, the message streams, the
// texts of WARN and MESSAGE, and the regular expressions of Catch2's Matches.

#include <deque>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "gild/case_registration.hpp"
#include "gild/compat/detail/catch2_checks.hpp"
#include "gild/compat/detail/catch2_matchers.hpp"
#include "gild/compat/detail/catch2_registration.hpp"
#include "gild/test_macros.hpp"

namespace gild::detail::compat {
namespace {

// The thread's open message streams, innermost last; a deque keeps each in
// its place while others open and close.
std::deque<std::ostringstream>& open_streams() {
  static thread_local std::deque<std::ostringstream> streams;
  return streams;
}

}  // namespace

void register_case(CaseDescription described, void (*body)(), SourceLocation where, std::string_view opening,
                   std::string_view arguments, std::string_view name_text) {
  const std::uint64_t column =
      macro_position_at_end ? where.column() - arguments.size() : where.column() + opening.size();
  ::gild::detail::register_case(CaseRegistration{
      .group = std::move(described.group),
      .name = std::move(described.name),
      .tags = std::move(described.tags),
      .serial = described.serial,
      .resources = std::move(described.resources),
      .should_fail = described.should_fail,
      .ignore = described.ignore,
      .ignore_reason = std::move(described.ignore_reason),
      .where = SourceLocation(where.file_name(), where.line(), static_cast<std::uint_least32_t>(column)),
      .name_width = name_text.size(),
      .body = body,
  });
}

MessageStream::MessageStream() : out_(&open_streams().emplace_back()) {}

MessageStream::~MessageStream() { open_streams().pop_back(); }

std::string MessageStream::text() const { return static_cast<const std::ostringstream*>(out_)->str(); }

void warn(const std::string& text) { std::cout << "warning: " << text << '\n'; }

void note(const std::string& text) { std::cout << "message: " << text << '\n'; }

bool regex_matches(const std::string& text, const std::string& pattern, bool ignore_case) {
  // The standard library's regular expressions fill the locale's character
  // tables lazily, unguarded: cases on several threads match one at a time.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  const auto flags = ignore_case ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript;
  return std::regex_match(text, std::regex(pattern, flags));
}

}  // namespace gild::detail::compat
