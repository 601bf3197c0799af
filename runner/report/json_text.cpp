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
  detail::append_json_escaped(text_, name);
  text_ += "\": ";
}

namespace {

// The length of `bytes` once escaped.
std::size_t escaped_length(std::string_view bytes) {
  std::size_t length = bytes.size();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\t' || byte == '\n' || byte == '\f' ||
        byte == '\r') {
      length += 1;
    } else if (byte < 0x20 || byte == 0x7F) {
      length += 5;
    }
  }
  return length;
}

// Appends `value` escaped; a long one (a case's whole output) after growing
// the line once to its final size, so that it is not copied on each doubling.
void append_escaped_value(std::string& out, std::string_view value) {
  constexpr std::size_t long_value = std::size_t{64} * 1024;
  if (value.size() >= long_value) out.reserve(out.size() + escaped_length(value) + 4096);
  detail::append_json_escaped(out, value);
}

// A json string of text: names and messages are text too, so a stray invalid
// byte must not make the line unreadable as json.
void append_text_value(std::string& out, std::string_view value) {
  out += '"';
  if (detail::is_valid_utf8(value)) {
    append_escaped_value(out, value);
  } else {
    append_escaped_value(out, detail::utf8_lossy(value));
  }
  out += '"';
}

}  // namespace

JsonLine& JsonLine::string(std::string_view key_name, std::string_view value) {
  key(key_name);
  append_text_value(text_, value);
  return *this;
}

JsonLine& JsonLine::strings(std::string_view key_name, std::span<const std::string_view> values) {
  key(key_name);
  text_ += '[';
  const char* separator = "";
  for (std::string_view value : values) {
    text_ += separator;
    separator = ", ";
    append_text_value(text_, value);
  }
  text_ += ']';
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
