/*
 * Turns text into a sorted map of strings and back, and converts single values on request. Parsing
 * checks only the shape of a line, so a value of the wrong type goes unnoticed until setting_as
 * reads it. Each conversion looks its key up through value_of, and both a missing key and an
 * unreadable value end in a ParseError.
 */
#include "settings.hpp"

#include <charconv>
#include <system_error>

namespace ported {
namespace {

// Returns a view into the argument, without a copy: for "  name\t", first is 2 and last is 5,
// which leaves four characters.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The view points into the map's own string, so it holds only while that setting stays unchanged.
std::string_view value_of(const Settings& settings, std::string_view key) {
  const auto found = settings.find(key);
  if (found == settings.end()) throw ParseError("no setting named " + std::string(key));
  return found->second;
}

[[noreturn]] void unreadable(std::string_view key, std::string_view kind) {
  throw ParseError("the setting " + std::string(key) + " is not " + std::string(kind));
}

}  // namespace

Settings parse_settings(std::string_view text) {
  Settings settings;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without '\n' takes all the rest; end + 1 would wrap round to 0 there, and the
    // loop would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The comment is cut before trimming and wherever '#' stands, so "a = x # y" gives x and no
    // value can hold a '#'.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // Only the first '=' splits the line: "a = b = c" gives a the value "b = c".
    const std::size_t equals = line.find('=');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (equals == std::string_view::npos) throw ParseError(where + "expected key = value");
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty()) throw ParseError(where + "the key is empty");
    settings.insert_or_assign(std::string(key), std::string(trimmed(line.substr(equals + 1))));
  }
  return settings;
}

std::string format_settings(const Settings& settings) {
  std::string text;
  for (const auto& [key, value] : settings) {
    text.append(key).append(" = ").append(value).append("\n");
  }
  return text;
}

template <>
std::string setting_as<std::string>(const Settings& settings, std::string_view key) {
  return std::string(value_of(settings, key));
}

template <>
int setting_as<int>(const Settings& settings, std::string_view key) {
  const std::string_view value = value_of(settings, key);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that does not fit, so "42x" parses as 42 with end at
  // the x; comparing end refuses it. An out-of-range number sets error.
  if (error != std::errc() || end != value.data() + value.size()) unreadable(key, "a whole number");
  return number;
}

template <>
double setting_as<double>(const Settings& settings, std::string_view key) {
  const std::string_view value = value_of(settings, key);
  try {
    std::size_t used = 0;
    const double number = std::stod(std::string(value), &used);
    // stod also accepts a leading number: for "2.5x" used is 3 but the size is 4, so control falls
    // through to the error below.
    if (used == value.size()) return number;
  } catch (const std::exception&) {
    // Not a number: reported below.
  }
  unreadable(key, "a number");
}

template <>
bool setting_as<bool>(const Settings& settings, std::string_view key) {
  const std::string_view value = value_of(settings, key);
  if (value == "true" || value == "yes") return true;
  if (value == "false" || value == "no") return false;
  unreadable(key, "true or false");
}

}  // namespace ported
