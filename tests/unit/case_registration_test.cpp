// Cases registered at run time through gild::detail::register_case, as the
// compatibility headers register theirs: names with their groups, marks,
// expected failures, ignored cases, positions, and bodies that carry data.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gild/case_registration.hpp"
#include "gild/gild.hpp"
#include "suite/registry_checks.hpp"

namespace {

// Copies the views into owned strings, so one EXPECT_EQ compares a whole list, its order included.
std::vector<std::string> texts(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

// Written by the body of `adds`. The test sets it to 0 first, so the later 42 can come only from
// its own call.
int g_seen = 0;

// What a fixture factory or a parameter would be: data the body owns.
const gild::TestEntry& adds = gild::detail::register_case({
    .group = {"Suite", "Sub"},
    .name = "adds [a] and \"b\"",
    .tags = {"fast", "math"},
    .resources = {"db"},
    .where = gild::SourceLocation("tests/x.cpp", 12, 5),
    .body = [value = std::make_shared<int>(41)] { g_seen = *value + 1; },
});

// Here name_width is given: the entry's end column is start 1 + width 3 = 4, whatever the real
// length of the name.
const gild::TestEntry& fails = gild::detail::register_case({
    .name = "must fail",
    .serial = true,
    .should_fail = gild::ShouldFail::Mode::YesWithText,
    .should_fail_text = "boom",
    .kind = gild::TestKind::Integration,
    .where = gild::SourceLocation("tests/x.cpp", 20, 1),
    .name_width = 3,
    .body = [] { throw std::runtime_error("boom"); },
});

// No body is given: the tests read this entry's marks and its place in the list but do not run it.
const gild::TestEntry& skipped = gild::detail::register_case({
    .name = "skipped",
    .ignore = true,
    .ignore_reason = "needs a network",
    .where = gild::SourceLocation("tests/x.cpp", 30, 1),
});

TEST(CaseRegistration, TheEntryHoldsEveryPart) {
  EXPECT_EQ(adds.name, "Suite::Sub::adds [a] and \"b\"");
  EXPECT_EQ(texts(adds.tags), (std::vector<std::string>{"fast", "math"}));
  EXPECT_EQ(texts(adds.resources), std::vector<std::string>{"db"});
  EXPECT_FALSE(adds.serial);
  EXPECT_EQ(adds.source_path, "tests/x.cpp");
  EXPECT_EQ(adds.start_line, 12u);
  EXPECT_EQ(adds.start_col, 5u);
  EXPECT_EQ(adds.end_line, 12u);
  // Without name_width the end follows from the bare name, groups left out: 5 + 16 characters =
  // 21.
  EXPECT_EQ(adds.end_col, 5u + std::string("adds [a] and \"b\"").size());
  EXPECT_FALSE(adds.should_fail.expects_failure());
  EXPECT_FALSE(adds.ignore);
  EXPECT_EQ(adds.test_kind, gild::TestKind::Unit);
  EXPECT_FALSE(adds.run.is_benchmark());

  EXPECT_TRUE(fails.serial);
  EXPECT_EQ(fails.should_fail.mode, gild::ShouldFail::Mode::YesWithText);
  EXPECT_EQ(fails.should_fail.expected_text, "boom");
  EXPECT_EQ(fails.test_kind, gild::TestKind::Integration);
  EXPECT_EQ(fails.end_col, 4u);

  EXPECT_TRUE(skipped.ignore);
  EXPECT_EQ(skipped.ignore_message, std::optional<std::string_view>("needs a network"));
}

TEST(CaseRegistration, TheBodyRunsWithItsData) {
  ASSERT_NE(adds.run.test_with_data, nullptr);
  g_seen = 0;
  // The body is reached through a plain function and a data pointer, which must be handed over
  // together. The owned 41 becomes 42.
  EXPECT_TRUE(adds.run.test_with_data(adds.run.data).is_ok());
  EXPECT_EQ(g_seen, 42);
  // The exception passes through to the caller; it is not turned into an error result.
  EXPECT_THROW((void)fails.run.test_with_data(fails.run.data), std::runtime_error);
}

TEST(CaseRegistration, TheCasesAreOnTheListSortedByName) {
  const std::vector<gild::TestEntry> registered = gild::registered_cases();
  // Another case registered in this executable would change the count. The order is by character
  // code: 'S' (83), 'm' (109), 's' (115).
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered[0].name, "Suite::Sub::adds [a] and \"b\"");
  EXPECT_EQ(registered[1].name, "must fail");
  EXPECT_EQ(registered[2].name, "skipped");
  EXPECT_EQ(gild::duplicate_name_error(registered), std::nullopt);
}

}  // namespace
