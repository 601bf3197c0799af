/*
 * Turns dotted text into a Version and back. take_number eats one number at a time off the front
 * of a shared view, so the three calls in try_parse_version must run in order, and what is left
 * after the third decides whether the text is accepted. parse_version turns an empty result into
 * an exception.
 */
#include "version.hpp"

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

namespace example {
namespace {

// One number of the version at the front of `text`, which it then drops
// along with the dot that follows when `dot_follows`.
std::optional<unsigned> take_number(std::string_view& text, bool dot_follows) {
  unsigned value = 0;
  // from_chars takes no sign or space for an unsigned type and reports a number that does not fit,
  // so neither needs its own check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (dot_follows) {
    if (text.empty() || text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
  return value;
}

}  // namespace

std::optional<Version> try_parse_version(std::string_view text) {
  const std::optional<unsigned> major_version = take_number(text, true);
  if (!major_version) return std::nullopt;
  const std::optional<unsigned> minor_version = take_number(text, true);
  if (!minor_version) return std::nullopt;
  const std::optional<unsigned> patch_version = take_number(text, false);
  // For "1.2.3-rc.1" the third call stops after 3 and leaves "-rc.1", which makes the text
  // invalid.
  if (!patch_version || !text.empty()) return std::nullopt;
  return Version{*major_version, *minor_version, *patch_version};
}

Version parse_version(std::string_view text) {
  if (const std::optional<Version> version = try_parse_version(text)) return *version;
  throw std::invalid_argument("not a version: \"" + std::string(text) + "\"");
}

std::ostream& operator<<(std::ostream& stream, const Version& version) {
  return stream << version.major_version << '.' << version.minor_version << '.' << version.patch_version;
}

}  // namespace example
