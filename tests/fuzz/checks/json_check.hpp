#pragma once
// A strict reader of the json event lines: the layout the reports promise
// ("{ " members joined by ", " then " }" and a line feed) and RFC 8259
// strings and numbers, nothing more lenient.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fuzz {

struct JsonNumber {
  std::string text;  // as written
  bool operator==(const JsonNumber&) const = default;
};

// A string value is held decoded, as UTF-8.
using JsonValue = std::variant<std::string, JsonNumber, bool>;

struct JsonMember {
  std::string key;
  JsonValue value;
  bool operator==(const JsonMember&) const = default;
};

struct JsonLineRead {
  std::vector<JsonMember> members;
  std::string error;  // empty when the line was read
};

JsonLineRead read_json_line(std::string_view line);

// The body of one json string (between its quotes) decoded; `error` says why
// when it is not a valid one.
std::string decode_json_string(std::string_view body, std::string& error);

}  // namespace fuzz
