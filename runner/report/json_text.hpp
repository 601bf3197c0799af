#pragma once
// Text pieces of the machine-readable reports: number texts, and the
// one-line json object every json event is written as (its strings escaped by
// gild/json_string.hpp).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gild/json_string.hpp"
#include "options/settings.hpp"

namespace gild {

// The shortest decimal that reads back to `value`, never with an exponent
// (1.0 is "1", 1.5e-7 is "0.00000015").
std::string float_text(double value);

// Whole seconds plus nanoseconds over 10^9.
double duration_seconds(Duration duration);
// float_text of duration_seconds (0.012345678).
std::string float_seconds_text(Duration duration);

// "{ " members joined by ", " " }\n"; string values are escaped.
class JsonLine {
 public:
  JsonLine& string(std::string_view key, std::string_view value);
  JsonLine& number(std::string_view key, std::uint64_t value);
  // A number already written as text (float_text, float_seconds_text).
  JsonLine& number_text(std::string_view key, std::string_view text);
  JsonLine& boolean(std::string_view key, bool value);
  // An array of strings, each escaped as string() escapes.
  JsonLine& strings(std::string_view key, std::span<const std::string_view> values);

  // The finished line, line feed included.
  std::string finish() &&;

 private:
  void key(std::string_view name);

  std::string text_ = "{ ";
  bool first_ = true;
};

}  // namespace gild
