#include "report/json_text.hpp"

#include <charconv>
#include <chrono>
#include <system_error>

#include "gild/text.hpp"

namespace gild {

std::string float_text(double value) {
  // Fixed notation of the smallest subnormal needs about 330 characters.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc{}) return "0";
  return std::string(buffer, end);
}

double duration_seconds(Duration duration) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanos = duration - whole;
  return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::string float_seconds_text(Duration duration) { return float_text(duration_seconds(duration)); }

void JsonLine::key(std::string_view name) {
  if (!first_) text_ += ", ";
  first_ = false;
  text_ += '"';
  append_json_escaped(text_, name);
  text_ += "\": ";
}

JsonLine& JsonLine::string(std::string_view key_name, std::string_view value) {
  key(key_name);
  text_ += '"';
  // Names and messages are text too: a stray invalid byte must not make the
  // line unreadable as json.
  if (is_valid_utf8(value)) {
    append_json_escaped(text_, value);
  } else {
    append_json_escaped(text_, utf8_lossy(value));
  }
  text_ += '"';
  return *this;
}

JsonLine& JsonLine::number(std::string_view key_name, std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return number_text(key_name, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

JsonLine& JsonLine::number_text(std::string_view key_name, std::string_view text) {
  key(key_name);
  text_ += text;
  return *this;
}

JsonLine& JsonLine::boolean(std::string_view key_name, bool value) {
  key(key_name);
  text_ += value ? "true" : "false";
  return *this;
}

std::string JsonLine::finish() && {
  text_ += " }\n";
  return std::move(text_);
}

}  // namespace gild
