// Comparing, sorting and printing versions.

#include <algorithm>
#include <sstream>
#include <vector>

#include "cases.hpp"
#include "gild/gild.hpp"
#include "version.hpp"

namespace {

using example::Version;

GILD_TEST(major_decides_first) {
  // The later numbers favour the smaller version, so an order that weighed them first would fail
  // here.
  gild::check_lt(Version{1, 9, 9}, Version{2, 0, 0});
  gild::check_ge(Version{2, 0, 0}, Version{1, 99, 99});
}

GILD_TEST(patch_decides_last) {
  gild::check_gt(Version{1, 2, 4}, Version{1, 2, 3});
  gild::check_ne(Version{1, 2, 4}, Version{1, 2, 3});
}

GILD_TEST(sorts_a_list) {
  // 1.10.0 against 1.2.0 tells numeric order from text order, which would put "1.10.0" first.
  std::vector<Version> versions{{1, 10, 0}, {1, 2, 0}, {0, 9, 9}};
  std::ranges::sort(versions);
  gild::check_eq(versions, std::vector<Version>{{0, 9, 9}, {1, 2, 0}, {1, 10, 0}});
}

GILD_TEST(prints_as_written) {
  std::ostringstream text;
  text << Version{3, 0, 12};
  gild::check_eq(text.str(), "3.0.12");
}

constexpr auto table = gild::table(major_decides_first, patch_decides_last, sorts_a_list,
                                   prints_as_written.kind(gild::TestKind::DocExample));

}  // namespace

// The span refers to `table`, which has static storage, so it stays valid after the return.
std::span<const gild::TestEntry> ordering_cases() { return table; }
