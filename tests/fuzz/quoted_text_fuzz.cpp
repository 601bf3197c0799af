// The texts failure messages show values in: the quoted form reads back as
// exactly the bytes it stands for and shows no control character raw;
// debug_text of numbers, flags and byte lists reads back as the value.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/byte_reader.hpp"
#include "fuzz/checks/quoted_check.hpp"
#include "fuzz/checks/require.hpp"
#include "gild/debug_text.hpp"

namespace {

// Formats the value, parses the text back as the same type, then checks the spelling, which
// parsing alone would not settle.
template <class T>
void check_integer(T value) {
  const std::string text = gild::debug_text(value);
  T parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Comparing the end pointer rejects trailing characters, since from_chars stops quietly at the
  // first one that is no digit.
  fuzz::require(error == std::errc{} && end == text.data() + text.size() && parsed == value,
                "debug_text of an integer reads back", text);
  // from_chars accepts "007" and "-0", so reading back would not catch them. The size test lets a
  // lone "0" through.
  fuzz::require(
      !text.starts_with('+') && (text.size() == 1 || !text.starts_with('0')) && !text.starts_with("-0"),
      "debug_text of an integer is plain decimal", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string quoted = gild::quoted_text(input);
  const fuzz::QuotedRead read = fuzz::read_quoted(quoted);
  fuzz::require(read.error.empty(), "the quoted form is well-formed",
                read.error + " in " + fuzz::escaped(quoted));
  fuzz::require(read.bytes == input, "the quoted form reads back",
                fuzz::escaped(input) + " read back as " + fuzz::escaped(read.bytes));
  // The same input as a string_view must take the quoted form, while the span below must give a
  // byte list.
  fuzz::require(gild::debug_text(input) == quoted, "debug_text of a text is its quoted form", quoted);

  const std::span<const std::uint8_t> bytes(data, size);
  const fuzz::ByteListRead list = fuzz::read_byte_list(gild::debug_text(bytes));
  fuzz::require(list.error.empty(), "the byte list is well-formed", list.error);
  // Copied into a vector because a span has no equality operator; empty input compares as two
  // empty vectors.
  fuzz::require(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == list.bytes,
                "the byte list reads back", fuzz::escaped(input));

  fuzz::ByteReader reader(input);
  const auto unsigned_value = reader.eight_bytes<std::uint64_t>();
  check_integer(unsigned_value);
  // The narrower types reuse the low bits of the same value: with all 64 bits set, the signed
  // casts give -1 and the 8-bit one 255.
  check_integer(static_cast<std::int64_t>(unsigned_value));
  check_integer(static_cast<std::int32_t>(unsigned_value));
  check_integer(static_cast<std::uint8_t>(unsigned_value));
  const bool flag = (unsigned_value & 1) != 0;
  fuzz::require(gild::debug_text(flag) == (flag ? "true" : "false"), "debug_text of a flag",
                gild::debug_text(flag));
  return 0;
}
