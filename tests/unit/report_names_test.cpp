#include <gtest/gtest.h>

#include <string_view>

#include "report/annotations.hpp"
#include "report/group_names.hpp"

namespace {

using gild::GroupSplit;

// The split a result file's class and case come from.
TEST(GroupSplit, AtTheLastSeparatorOutsideTemplateArguments) {
  const struct {
    std::string_view name;
    GroupSplit split;
  } rows[] = {
      {"plain", {"", "plain"}},
      {"unit::nested::name", {"unit::nested", "name"}},
      {"Typed<std::string>::holds", {"Typed<std::string>", "holds"}},
      {"Pair<int, Map<a::b, c>>::nested", {"Pair<int, Map<a::b, c>>", "nested"}},
      {"outer::Typed<std::vector<int>>::case", {"outer::Typed<std::vector<int>>", "case"}},
      {"vector<a::b>", {"", "vector<a::b>"}},
      // A '<' that no '>' closes is text: the last separator as it stands.
      {"compares::a < b::c", {"compares::a < b", "c"}},
      {"x > y::z", {"x > y", "z"}},
      // A run of colons splits at its first two, as the console's split does.
      {"a:::b", {"a", ":b"}},
      {"::leading", {"", "::leading"}},
      {"trailing::", {"trailing", ""}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(gild::split_at_last_group(row.name), row.split) << row.name;
  }
}

TEST(WorkflowCommands, DataEscapesPercentAndLineBreaksOnly) {
  EXPECT_EQ(gild::workflow_data_text("100% sure: a, b\r\nthen"), "100%25 sure: a, b%0D%0Athen");
  EXPECT_EQ(gild::workflow_data_text("%0A"), "%250A");
  EXPECT_EQ(gild::workflow_data_text(""), "");
}

TEST(WorkflowCommands, PropertiesAlsoEscapeColonAndComma) {
  EXPECT_EQ(gild::workflow_property_text("Grid<2, 3>::case"), "Grid<2%2C 3>%3A%3Acase");
  EXPECT_EQ(gild::workflow_property_text("C:\\src\\a.cpp"), "C%3A\\src\\a.cpp");
  EXPECT_EQ(gild::workflow_property_text("50%\n"), "50%25%0A");
}

TEST(WorkflowCommands, OneLinePerFailedCheck) {
  const gild::CheckFailure failure{"src/a,b.cpp", 12, 7, "assertion failed\n  left: 1"};
  EXPECT_EQ(gild::github_error_line("group::case", failure),
            "::error file=src/a%2Cb.cpp,line=12,col=7,title=group%3A%3Acase::assertion failed%0A  left: 1\n");
}

}  // namespace
