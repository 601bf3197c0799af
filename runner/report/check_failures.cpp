/*
 * Finds where a case failed and why by reading its failure report back out of the captured output.
 * check_failures picks the source by outcome: reported_failures locates the report's header,
 * parses its position, strips the tail and splits a several-failures message into its parts. When
 * no report can be read, the entry's own position takes its place. Parsing works on views into the
 * output, and text is copied when a CheckFailure is built.
 */
#include "report/check_failures.hpp"

#include <optional>

#include "gild/decimal.hpp"
#include "process/failure_report.hpp"

namespace gild {
namespace {

// `file` is a view into the parsed text or the entry's path, so a Position must not outlive that
// text; at() makes the owning copy.
struct Position {
  std::string_view file;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// Checking the digits first refuses signs, blanks and empty text, whatever the parser would
// accept; a number the parser rejects gives nothing too.
std::optional<std::uint64_t> number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const Expected<std::uint64_t, detail::DecimalError> parsed = detail::parse_u64(digits);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// "file:line:column", read from the right: a path may hold colons.
std::optional<Position> parse_position(std::string_view text) {
  const std::size_t second = text.rfind(':');
  if (second == std::string_view::npos || second == 0) return std::nullopt;
  const std::size_t first = text.rfind(':', second - 1);
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  const std::optional<std::uint64_t> line = number(text.substr(first + 1, second - first - 1));
  const std::optional<std::uint64_t> column = number(text.substr(second + 1));
  if (!line || !column) return std::nullopt;
  return Position{text.substr(0, first), *line, *column};
}

// A line of a several-failures message that starts a failure:
// "file:line:column: text". The position ends at the first ": " after which
// what stands before reads as one.
std::optional<std::pair<Position, std::string_view>> failure_line(std::string_view line) {
  // An indented line continues the failure above it, even if it holds something that reads as a
  // position.
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return std::nullopt;
  // In "a: b.cpp:3:7: x: y" the first ": " leaves "a", which is no position. The second leaves "a:
  // b.cpp:3:7", so the file is "a: b.cpp" and the text "x: y".
  for (std::size_t at = line.find(": "); at != std::string_view::npos; at = line.find(": ", at + 1)) {
    if (const std::optional<Position> position = parse_position(line.substr(0, at))) {
      return std::pair{*position, line.substr(at + 2)};
    }
  }
  return std::nullopt;
}

// The message without what the reporter put after it: the hint, or the
// backtrace, and the line break before them.
std::string_view without_tail(std::string_view message) {
  if (message.ends_with(backtrace_hint)) {
    message.remove_suffix(backtrace_hint.size());
  } else if (const std::size_t trace = message.rfind("\nstack backtrace:\n");
             trace != std::string_view::npos) {
    // Keeps the line feed that opens the match, so that the step below removes it. The last match
    // is taken, so a message that quotes a backtrace heading itself is not cut there.
    message = message.substr(0, trace + 1);
  }
  if (message.ends_with('\n')) message.remove_suffix(1);
  return message;
}

bool is_several_failures_head(std::string_view line) {
  const std::size_t space = line.find(' ');
  return space != std::string_view::npos && number(line.substr(0, space)) &&
         line.substr(space) == " failures:";
}

CheckFailure at(const Position& position, std::string_view message) {
  return {std::string(position.file), position.line, position.column, std::string(message)};
}

// The failures a several-failures message lists, continuation lines kept
// with the failure they follow; "... and N more" counts, it names none.
std::vector<CheckFailure> listed_failures(std::string_view lines) {
  std::vector<CheckFailure> failures;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    // With no line feed left, end + 1 would wrap to 0 and the loop would start over on the same
    // text for ever.
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (const auto started = failure_line(line)) {
      // Lines ahead of the first position have no failure to join and are dropped.
      failures.push_back(at(started->first, started->second));
    } else if (!failures.empty() && !line.starts_with("... and ")) {
      failures.back().message += '\n';
      failures.back().message += line;
    }
  }
  return failures;
}

// Nothing is returned unless header and position both parse; otherwise the list has at least one
// element, which check_failures relies on when it calls front().
std::optional<std::vector<CheckFailure>> reported_failures(const CaseEntry& entry, std::string_view output) {
  std::string head = "\nthread '";
  head += entry.name;
  head += "' (";
  // The last report of this name wins over earlier text that looks like one. The closing "' (" in
  // the head keeps case "a" from matching the report of "ab".
  const std::size_t start = output.rfind(head);
  if (start == std::string_view::npos) return std::nullopt;
  constexpr std::string_view failed_at = ") failed at ";
  const std::size_t position_at = output.find(failed_at, start + head.size());
  if (position_at == std::string_view::npos) return std::nullopt;
  const std::size_t position_start = position_at + failed_at.size();
  const std::size_t position_end = output.find(":\n", position_start);
  if (position_end == std::string_view::npos) return std::nullopt;
  const std::optional<Position> position =
      parse_position(output.substr(position_start, position_end - position_start));
  if (!position) return std::nullopt;

  const std::string_view message = without_tail(output.substr(position_end + 2));
  const std::size_t first_break = message.find('\n');
  if (first_break != std::string_view::npos && is_several_failures_head(message.substr(0, first_break))) {
    std::vector<CheckFailure> listed = listed_failures(message.substr(first_break + 1));
    // If no line under the heading starts a failure, the whole message is kept as one failure at
    // the header's position.
    if (!listed.empty()) return listed;
  }
  return std::vector<CheckFailure>{at(*position, message)};
}

Position entry_position(const CaseEntry& entry) {
  return {entry.source_path, entry.start_line, entry.start_col};
}

}  // namespace

std::vector<CheckFailure> check_failures(const CaseEntry& entry, const TestOutcome& outcome,
                                         std::string_view captured_output) {
  switch (outcome.kind) {
    case OutcomeKind::Passed:
    case OutcomeKind::Ignored:
    case OutcomeKind::Benchmarked: return {};
    case OutcomeKind::TimeLimitExceeded: return {at(entry_position(entry), "time limit exceeded")};
    case OutcomeKind::FailedWithMessage: {
      // The runner's verdict on what the case did: at the failure's place
      // when it reported one, else at the case's.
      const std::optional<std::vector<CheckFailure>> reported = reported_failures(entry, captured_output);
      CheckFailure failure = at(entry_position(entry), outcome.message);
      // The place comes from the first reported failure, but the message stays the outcome's, and
      // further reported failures are left out.
      if (reported) {
        failure.file = reported->front().file;
        failure.line = reported->front().line;
        failure.column = reported->front().column;
      }
      return {std::move(failure)};
    }
    case OutcomeKind::Failed: break;
  }
  if (std::optional<std::vector<CheckFailure>> reported = reported_failures(entry, captured_output)) {
    return std::move(*reported);
  }
  return {at(entry_position(entry), "failed")};
}

std::string_view first_line(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string check_failures_text(const std::vector<CheckFailure>& failures) {
  std::string text;
  for (const CheckFailure& failure : failures) {
    if (!text.empty()) text += '\n';
    text += failure.file;
    text += ':';
    text += std::to_string(failure.line);
    text += ':';
    text += std::to_string(failure.column);
    text += ": ";
    text += failure.message;
  }
  return text;
}

}  // namespace gild
