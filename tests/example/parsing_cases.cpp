// Reading versions.

#include <optional>
#include <stdexcept>

#include "cases.hpp"
#include "gild/gild.hpp"
#include "version.hpp"

namespace {

using example::parse_version;
using example::try_parse_version;
using example::Version;

GILD_TEST(parses_three_numbers) { gild::check_eq(parse_version("1.22.333"), Version{1, 22, 333}); }

// The second number parses, but the text ends where the dot after it is required, so the result is
// empty.
GILD_TEST(rejects_a_missing_part) { gild::check_eq(try_parse_version("1.2"), std::optional<Version>()); }

GILD_TEST(rejects_garbage_naming_it) {
  // The text looked for is the quoted input, which parse_version puts at the end of its message.
  gild::check_throws<std::invalid_argument>([] { return parse_version("1.x.3"); }, "\"1.x.3\"");
}

GILD_TEST(accepts_leading_zeros) {
  gild::check_nothrow([] { return parse_version("01.002.0003"); });
}

GILD_TEST(rejects_a_part_too_large) {
  // 2^32 is one more than a 32-bit unsigned can hold, so the first number already fails.
  gild::check_eq(try_parse_version("4294967296.0.0"), std::optional<Version>());
}

// Pre-release suffixes come later; until then this case fails, as it should.
GILD_TEST(parses_a_prerelease) { gild::check_eq(parse_version("1.2.3-rc.1"), Version{1, 2, 3}); }

GILD_TEST(parses_build_metadata) { gild::check_eq(parse_version("1.2.3+build.5"), Version{1, 2, 3}); }

GILD_BENCH(parse_speed) {
  bencher.iter([] { return parse_version("10.20.30"); });
}

// The should_fail text repeats the message parse_version builds for this input, so a change of
// wording there needs one here.
constexpr auto table = gild::table(
    parses_three_numbers, rejects_a_missing_part, rejects_garbage_naming_it, accepts_leading_zeros,
    rejects_a_part_too_large, parses_a_prerelease.should_fail("not a version: \"1.2.3-rc.1\""),
    parses_build_metadata.ignored("build metadata is not supported yet"), parse_speed);

}  // namespace

std::span<const gild::TestEntry> parsing_cases() { return table; }
