#pragma once
// Sections inside a case:
//
//   GILD_TEST(stack) {
//     std::vector<int> items;
//     GILD_SECTION("push") {
//       items.push_back(1);
//       GILD_SECTION("then pop") { items.pop_back(); gild::check(items.empty()); }
//       GILD_SECTION("then clear") { items.clear(); gild::check(items.empty()); }
//     }
//     GILD_SECTION("starts empty") { gild::check(items.empty()); }
//   }
//
// The case's body runs once per leaf section, each time from its start,
// entering one unfinished section per nesting level: the body above runs
// three times. A failure's message names the sections that its run entered
// ("in section "push" > "then pop""); a failure ends only the run it happens
// in, and the case passes only when every run passes. Sections are found as
// the body runs: a section inside a loop or behind a condition counts when
// the run reaches it.

#include <string_view>

#include "gild/source_location.hpp"

namespace gild::detail {

class SectionTracker;

// Enters a section for its lifetime when the case's run should.
class SectionScope {
 public:
  explicit SectionScope(std::string_view name, SourceLocation where = SourceLocation::current());
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;
  ~SectionScope();

  explicit operator bool() const noexcept { return entered_; }

 private:
  SectionTracker* tracker_ = nullptr;
  bool entered_ = false;
  int uncaught_ = 0;
};

}  // namespace gild::detail

#define GILD_DETAIL_SECTION_CAT2(a, b) a##b
#define GILD_DETAIL_SECTION_CAT(a, b) GILD_DETAIL_SECTION_CAT2(a, b)

// GILD_SECTION("name") { ... }
#define GILD_SECTION(name) \
  if (const ::gild::detail::SectionScope GILD_DETAIL_SECTION_CAT(gild_section_, __COUNTER__){name})
