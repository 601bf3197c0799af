/*
 * Compares the whole text of the slowest-cases listing, so header, padding, rounding and order are
 * all fixed.
 */
#include "report/slowest_cases.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using gild::TimedCase;
using std::chrono::milliseconds;

TEST(SlowestCases, TheSlowestFirstTimesAlignedAndShownTiesInNameOrder) {
  const std::vector<TimedCase> cases = {
      {"quick", milliseconds(5)},
      {"slow", milliseconds(12500)},
      {"b_medium", milliseconds(126)},
      // Reads 0.126s too: among equal times as shown, names decide.
      {"a_medium", std::chrono::microseconds(125800)},
  };
  // The 125.8 ms of a_medium round to 0.126s, level with b_medium's 126 ms. Sorting by exact time
  // would put b_medium first; sorting by the shown time lets the name decide.
  EXPECT_EQ(gild::slowest_cases_text(cases, 3),
            "slowest cases (3 of 4):\n"
            "    12.500s slow\n"
            "     0.126s a_medium\n"
            "     0.126s b_medium\n");
  // A count above the number of cases is cut down to it, in the header as well.
  EXPECT_EQ(gild::slowest_cases_text(cases, 9),
            "slowest cases (4 of 4):\n"
            "    12.500s slow\n"
            "     0.126s a_medium\n"
            "     0.126s b_medium\n"
            "     0.005s quick\n");
}

TEST(SlowestCases, NothingWithoutCasesOrForACountOfZero) {
  // No cases means no header either, just an empty string.
  EXPECT_EQ(gild::slowest_cases_text({}, 3), "");
  EXPECT_EQ(gild::slowest_cases_text({{"one", milliseconds(1)}}, 0), "");
  EXPECT_EQ(gild::slowest_cases_text({{"one", milliseconds(1)}}, 1),
            "slowest cases (1 of 1):\n    0.001s one\n");
}

}  // namespace
