// Json event lines: whatever names, messages and outputs a case brings, the
// line the json reporter builds is one strict json object in the promised
// layout, and its strings decode back to the input (ill-formed UTF-8 as
// U+FFFD), its numbers to the values given.
//
// Input: records of a kind byte, a counted key and a counted value.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/checks/byte_reader.hpp"
#include "fuzz/checks/json_check.hpp"
#include "fuzz/checks/require.hpp"
#include "fuzz/checks/utf8_reference.hpp"
#include "report/json_text.hpp"

namespace {

double finite_double(std::string_view bytes) {
  fuzz::ByteReader reader(bytes);
  const auto value = reader.eight_bytes<double>();
  // The reports write only measured times, which are finite.
  return std::isfinite(value) ? value : 0.0;
}

std::int64_t int64_of(std::string_view bytes) { return fuzz::ByteReader(bytes).eight_bytes<std::int64_t>(); }
std::uint64_t uint64_of(std::string_view bytes) {
  return fuzz::ByteReader(bytes).eight_bytes<std::uint64_t>();
}

void check_escape_alone(std::string_view value) {
  // Valid UTF-8 goes through json_escape unchanged in meaning.
  if (!fuzz::valid_utf8(value)) return;
  const std::string escaped = gild::detail::json_escape(value);
  std::string error;
  const std::string decoded = fuzz::decode_json_string(escaped, error);
  fuzz::require(error.empty(), "json_escape gives a json string body",
                error + " in " + fuzz::escaped(escaped));
  fuzz::require(decoded == value, "json_escape decodes back",
                fuzz::escaped(value) + " read back as " + fuzz::escaped(decoded));
  fuzz::require(escaped.find('\x7F') == std::string::npos, "DEL is escaped", fuzz::escaped(escaped));
}

struct ExpectedMember {
  fuzz::JsonMember member;
  // For numbers written as text: the value they must read back as, within
  // `tolerance`.
  double number = 0;
  double tolerance = -1;
};

bool reads_back(const fuzz::JsonMember& got, const ExpectedMember& wanted) {
  if (wanted.tolerance < 0) return got.value == wanted.member.value;
  const auto* number = std::get_if<fuzz::JsonNumber>(&got.value);
  if (number == nullptr) return false;
  const double parsed = std::strtod(number->text.c_str(), nullptr);
  return std::fabs(parsed - wanted.number) <= wanted.tolerance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  gild::JsonLine line;
  std::vector<ExpectedMember> expected;
  while (!reader.empty()) {
    const std::uint8_t kind = reader.byte();
    // Keys are the reporter's own words: always UTF-8.
    const std::string key = fuzz::lossy_utf8(reader.counted());
    const std::string_view value = reader.counted();
    switch (kind % 5) {
      case 0:
        check_escape_alone(value);
        line.string(key, value);
        expected.push_back({{key, fuzz::lossy_utf8(value)}});
        break;
      case 1:
        line.number(key, uint64_of(value));
        expected.push_back({{key, fuzz::JsonNumber{std::to_string(uint64_of(value))}}});
        break;
      case 2: {
        const double number = finite_double(value);
        line.number_text(key, gild::float_text(number));
        expected.push_back({{key, fuzz::JsonNumber{}}, number, 0});
        break;
      }
      case 3: {
        const std::int64_t nanoseconds = int64_of(value);
        line.number_text(key, gild::float_seconds_text(gild::Duration(nanoseconds)));
        const double seconds = static_cast<double>(nanoseconds) / 1e9;
        expected.push_back({{key, fuzz::JsonNumber{}}, seconds, std::fabs(seconds) * 1e-15 + 1e-18});
        break;
      }
      default: {
        const bool flag = !value.empty() && (value.front() & 1) != 0;
        line.boolean(key, flag);
        expected.push_back({{key, flag}});
        break;
      }
    }
  }
  const std::string text = std::move(line).finish();
  const fuzz::JsonLineRead read = fuzz::read_json_line(text);
  fuzz::require(read.error.empty(), "the line is strict json in the layout",
                read.error + " in " + fuzz::escaped(text));
  fuzz::require(read.members.size() == expected.size(), "every member is there", fuzz::escaped(text));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const fuzz::JsonMember& got = read.members[i];
    fuzz::require(got.key == expected[i].member.key, "keys read back",
                  fuzz::escaped(got.key) + " for " + fuzz::escaped(expected[i].member.key));
    fuzz::require(reads_back(got, expected[i]), "values read back",
                  "member " + std::to_string(i) + " of " + fuzz::escaped(text));
  }
  return 0;
}
