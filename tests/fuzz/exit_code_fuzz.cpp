// Exit-code golden files: read_exit_code_file agrees with the plain reference
// reading on every content (value, or which error), decode_utf8 with the
// reference decoder, and White_Space trimming removes White_Space only, all
// of it at both ends, of valid text and of any bytes (where ill-formed
// sequences are no white space).
//
// Input: the file's content. The file is a memory file opened by its
// /proc/self/fd path, so the real reading code runs without a disk.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/checks/exit_code_reference.hpp"
#include "fuzz/checks/require.hpp"
#include "fuzz/checks/utf8_reference.hpp"
#include "gild/decimal.hpp"
#include "gild/fail.hpp"
#include "gild/support/golden_files.hpp"
#include "gild/text.hpp"
#include "gild/unique_fd.hpp"
#include "gild/white_space.hpp"

namespace {

// Holds one content at a time in an anonymous memory file, so a single object can serve many
// inputs. The path names the descriptor by number, so it is usable only while this object keeps
// that descriptor open.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("exit_code", 0)) {
    fuzz::require(static_cast<bool>(fd_), "memfd_create works");
  }

  void hold(std::string_view content) {
    // Without this, the tail of a longer earlier content would survive: writing "7" over "123"
    // would leave "723".
    fuzz::require(::ftruncate(fd_.get(), 0) == 0, "the memory file can be emptied");
    // Writing at an explicit offset of 0 does not depend on where an earlier write ended. A short
    // write fails the check below just as -1 does.
    const ssize_t written = ::pwrite(fd_.get(), content.data(), content.size(), 0);
    fuzz::require(written == static_cast<ssize_t>(content.size()), "the memory file takes the content");
  }

  // Opening this path gives a new open file description with its own offset, so each read starts
  // at the first byte.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

 private:
  gild::detail::UniqueFd fd_;
};

// Takes the wording from the library itself, so the comparison tests which error was chosen and
// not how its text is phrased.
std::string_view problem_text(fuzz::NumberProblem problem) {
  switch (problem) {
    case fuzz::NumberProblem::Empty:
      return gild::detail::decimal_error_text(gild::detail::DecimalError::Empty);
    case fuzz::NumberProblem::InvalidDigit:
      return gild::detail::decimal_error_text(gild::detail::DecimalError::InvalidDigit);
    case fuzz::NumberProblem::TooLarge:
      return gild::detail::decimal_error_text(gild::detail::DecimalError::TooLarge);
    case fuzz::NumberProblem::TooSmall:
      return gild::detail::decimal_error_text(gild::detail::DecimalError::TooSmall);
  }
  return {};
}

// Turns the expected and the actual outcome into one string each, marked "value: " or "failure: ",
// so a single comparison covers success, the number and the full message. For " 42\n" both sides
// must be "value: 42".
void check_exit_code_file(std::string_view content) {
  // Shared by all calls, so hold() must replace the content before anything is read.
  static MemoryFile file;
  file.hold(content);
  std::string expected;
  // Validity is judged on the whole content before any trimming, so one ill-formed byte anywhere
  // outranks every number error.
  if (!fuzz::valid_utf8(content)) {
    expected = "failure: Failed to read " + file.path() + ": stream did not contain valid UTF-8";
  } else {
    const fuzz::TrimmedRange trimmed = fuzz::white_space_trimmed(content);
    const auto parsed = fuzz::reference_i32(content.substr(trimmed.begin, trimmed.end - trimmed.begin));
    if (const auto* value = std::get_if<std::int32_t>(&parsed)) {
      expected = "value: " + std::to_string(*value);
    } else {
      expected =
          "failure: unexpected error: " + std::string(problem_text(std::get<fuzz::NumberProblem>(parsed)));
    }
  }
  std::string actual;
  try {
    // Only gild::Failure becomes text; an exception of another type leaves this function.
    actual = "value: " + std::to_string(gild::support::read_exit_code_file(file.path()));
  } catch (const gild::Failure& failure) {
    actual = "failure: " + failure.message();
  }
  fuzz::require(actual == expected, "the exit-code file reads as the reference says",
                fuzz::escaped(content) + ": " + actual + " instead of " + expected);
}

void check_trimmed(std::string_view text) {
  const std::string_view trimmed = gild::detail::trim_white_space(text);
  const fuzz::TrimmedRange expected = fuzz::white_space_trimmed(text);
  // Positions are compared, not just text, so the result must be a view into the argument. For " a
  // " begin is 1 and the end is 1 + 1 = 2.
  const auto begin = static_cast<std::size_t>(trimmed.data() - text.data());
  fuzz::require(begin == expected.begin && begin + trimmed.size() == expected.end,
                "trimming removes exactly the White_Space at both ends",
                fuzz::escaped(text) + " trimmed to " + fuzz::escaped(trimmed));
}

// decode_utf8 finds the characters the reference finds, and nothing where
// the reference sees an ill-formed subpart.
void check_decode(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const fuzz::Utf8Step step = fuzz::decode_utf8(bytes, pos);
    const std::optional<gild::detail::Utf8Character> character = gild::detail::decode_utf8(bytes, pos);
    // Where the reference has no code point, the library must return nothing; otherwise both code
    // point and length must match.
    const bool same = step.code_point ? character && character->code_point == *step.code_point &&
                                            character->length == step.length
                                      : !character;
    fuzz::require(same, "decode_utf8 reads the character the reference reads",
                  fuzz::escaped(bytes) + " at " + std::to_string(pos));
    // Advancing by the reference's length keeps both decoders at the same position even after a
    // mismatch in form, such as an ill-formed subpart.
    pos += step.length;
  }
}

void check_trim(std::string_view bytes) {
  const std::string text = gild::detail::utf8_lossy(bytes);
  fuzz::require(text == fuzz::lossy_utf8(bytes), "utf8_lossy replaces maximal subparts",
                fuzz::escaped(bytes));
  check_trimmed(text);
  // The raw bytes can still have ill-formed sequences beside white space, which the repaired text
  // no longer has.
  check_trimmed(bytes);
  for (std::size_t pos = 0; pos < text.size();) {
    const fuzz::Utf8Step step = fuzz::decode_utf8(text, pos);
    // The text was just found equal to the reference's lossy form, where U+FFFD stands in for
    // ill-formed parts, so each step has a code point to dereference.
    fuzz::require(
        gild::detail::is_white_space(*step.code_point) == fuzz::has_white_space_property(*step.code_point),
        "is_white_space is the White_Space property", std::to_string(*step.code_point));
    pos += step.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  check_exit_code_file(content);
  check_decode(content);
  check_trim(content);
  return 0;
}
