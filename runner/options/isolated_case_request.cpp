/*
 * Turns the request for one isolated case into a single text and back. Five fields are joined by
 * colons, and the directory's byte count goes ahead of it, so colons inside the directory or the
 * name do not confuse the parser. The writer and the parser must change together.
 */
#include "options/isolated_case_request.hpp"

#include <cstdint>

#include "gild/decimal.hpp"

namespace gild {

std::string isolated_case_text(const IsolatedCase& request) {
  std::string text = request.place;
  text += ':';
  if (request.benchmark) text += 'b';
  if (request.hint_given) text += 'h';
  if (!request.benchmark && !request.hint_given) text += '-';
  text += ':';
  // For place "t3", a benchmark, directory "/tmp/a" and name "x::y", the text is
  // "t3:b:6:/tmp/a:x::y".
  text += std::to_string(request.directory.size());
  text += ':';
  text += request.directory;
  text += ':';
  text += request.name;
  return text;
}

std::optional<IsolatedCase> parse_isolated_case(std::string_view text) {
  IsolatedCase request;
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  request.place = std::string(text.substr(0, first));
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view flags = text.substr(first + 1, second - first - 1);
  for (const char flag : flags) {
    if (flag == 'b') {
      request.benchmark = true;
    } else if (flag == 'h') {
      request.hint_given = true;
    } else if (flag != '-') {
      return std::nullopt;
    }
  }
  const std::size_t third = text.find(':', second + 1);
  if (third == std::string_view::npos) return std::nullopt;
  const Expected<std::uint64_t, detail::DecimalError> length =
      detail::parse_u64(text.substr(second + 1, third - second - 1));
  const std::string_view rest = text.substr(third + 1);
  // The length must leave room for the colon after the directory, hence `>=`; this also keeps the
  // index in range. An empty name is accepted.
  if (!length || *length >= rest.size() || rest[*length] != ':') return std::nullopt;
  request.directory = std::string(rest.substr(0, *length));
  request.name = std::string(rest.substr(*length + 1));
  return request;
}

}  // namespace gild
