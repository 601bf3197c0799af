#include "report/reporter.hpp"

#include <gtest/gtest.h>

#include "tally_fixture.hpp"

namespace {

using gild::testing::counts;

// A format overrides only what it shows: the rest does nothing and fails
// never, and the verdict is the one every format gives.
TEST(ReporterDefaults, DoNothingAndGiveTheVerdict) {
  gild::Reporter reporter;
  gild::CaseEntry entry;
  entry.name = "a";
  EXPECT_FALSE(reporter.listing_started());
  EXPECT_FALSE(reporter.test_listed(entry, "test"));
  EXPECT_FALSE(reporter.listing_finished(gild::ListingTally{1, 0, 0}));
  EXPECT_FALSE(reporter.run_started(2, 7));
  EXPECT_FALSE(reporter.test_started(entry));
  EXPECT_FALSE(reporter.test_timeout(entry));
  EXPECT_FALSE(reporter.test_finished(gild::testing::finished_test(entry, gild::TestOutcome::failed()),
                                      counts(2, 0, 0)));

  const struct {
    gild::RunTally tally;
    bool succeeded;
  } cases[] = {
      {counts(2, 2, 0), true},
      {counts(2, 1, 0, 1), true},
      {counts(2, 1, 1), false},
      {counts(0, 0, 0), true},
  };
  for (const auto& c : cases) {
    const gild::Expected<bool> verdict = reporter.run_finished(c.tally);
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(*verdict, c.succeeded) << c.tally.failed << " failed";
  }
}

}  // namespace
