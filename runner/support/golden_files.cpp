/*
 * Reads golden files back for comparison: an exit code kept as decimal text, and captured standard
 * output kept as raw bytes. Both readers load the whole file through one helper, which ends in a
 * failure at the caller's location when the read fails, so what follows works on complete content.
 */
#include "gild/support/golden_files.hpp"

#include <string>
#include <variant>

#include "gild/decimal.hpp"
#include "gild/error.hpp"
#include "gild/failure.hpp"
#include "gild/file_io.hpp"
#include "gild/text.hpp"
#include "gild/white_space.hpp"

namespace gild::support {
namespace {

[[noreturn]] void fail_read(const std::filesystem::path& path, const std::error_code& error,
                            const gild::SourceLocation& where) {
  gild::fail("Failed to read " + path.string() + ": " + gild::error_text(error), where);
}

std::string read_or_fail(const std::filesystem::path& path, const gild::SourceLocation& where) {
  auto content = gild::read_whole_file(path);
  if (!content) fail_read(path, content.error(), where);
  return std::move(content).value();
}

}  // namespace

std::int32_t read_exit_code_file(const std::filesystem::path& path, gild::SourceLocation where) {
  const std::string content = read_or_fail(path, where);
  if (!gild::is_valid_utf8(content)) fail_read(path, gild::Errc::invalid_utf8, where);
  // The number is stored with a line feed after it, so white space goes first: "3\n" becomes "3"
  // and parses as 3.
  const auto parsed = gild::parse_i32(gild::trim_white_space(content));
  if (!parsed) {
    gild::fail_unexpected(gild::decimal_error_text(parsed.error()), where);
  }
  return *parsed;
}

std::vector<std::uint8_t> read_output_file(const std::filesystem::path& path, gild::SourceLocation where) {
  const std::string content = read_or_fail(path, where);
  // Output may be any bytes, so unlike the exit code it gets no UTF-8 check.
  return std::vector<std::uint8_t>(content.begin(), content.end());
}

}  // namespace gild::support
