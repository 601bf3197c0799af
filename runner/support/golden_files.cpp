/*
 * Reads golden files to compare against, and reports a failure at the caller's `where`. Both
 * readers get the content from one helper, which waits out a shortage of descriptors. The
 * exit-code reader then checks and parses the text, while the output reader passes the bytes on as
 * they are.
 */
#include "gild/support/golden_files.hpp"

#include <chrono>
#include <string>
#include <variant>

#include "gild/checks.hpp"
#include "gild/decimal.hpp"
#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/file_io.hpp"
#include "gild/support/closed_descriptors.hpp"
#include "gild/text.hpp"
#include "gild/white_space.hpp"

namespace gild::support {
namespace {

[[noreturn]] void fail_read(const std::filesystem::path& path, const std::error_code& error,
                            const gild::SourceLocation& where) {
  gild::fail("Failed to read " + path.string() + ": " + gild::error_text(error), where);
}

// A case short of a descriptor for the read waits, as a home's removal does,
// for another case to close one: the read is the case's own business, the
// shortage its neighbours'.
constexpr std::chrono::seconds golden_read_descriptor_wait{5};

std::string read_or_fail(const std::filesystem::path& path, const gild::SourceLocation& where) {
  std::string content;
  // Only a shortage of descriptors is tried again: a missing file fails on the first attempt,
  // without the wait.
  const std::error_code error = retry_while_out_of_descriptors(
      [&] {
        gild::Expected<std::string> read = gild::detail::read_whole_file(path);
        if (!read) return read.error();
        content = std::move(read).value();
        return std::error_code();
      },
      std::chrono::steady_clock::now() + golden_read_descriptor_wait);
  // Wakes the cases waiting in retry_while_out_of_descriptors. It comes before the error check
  // because fail_read does not return.
  note_descriptors_closed();
  if (error) fail_read(path, error, where);
  return content;
}

}  // namespace

std::int32_t read_exit_code_file(const std::filesystem::path& path, gild::SourceLocation where) {
  const std::string content = read_or_fail(path, where);
  if (!gild::detail::is_valid_utf8(content)) fail_read(path, gild::Errc::invalid_utf8, where);
  // Trimmed first, since a recorded file ends in a newline: "3\n" gives 3.
  const auto parsed = gild::detail::parse_i32(gild::detail::trim_white_space(content));
  if (!parsed) {
    gild::fail_unexpected(gild::detail::decimal_error_text(parsed.error()), where);
  }
  return *parsed;
}

std::vector<std::uint8_t> read_output_file(const std::filesystem::path& path, gild::SourceLocation where) {
  const std::string content = read_or_fail(path, where);
  // No UTF-8 check here: a tool may print any bytes.
  return std::vector<std::uint8_t>(content.begin(), content.end());
}

}  // namespace gild::support
