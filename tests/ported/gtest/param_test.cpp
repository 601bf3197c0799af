// Value-parameterised tests: Values, ValuesIn, Range, Bool and Combine, with
// the default names and with name generators.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "inventory.hpp"
#include "on_purpose.hpp"

namespace {

// Runs the inventory helpers over tables of values: a TEST_P body is written once, reads its row
// through GetParam(), and becomes one case per value of each instantiation of its fixture. Counts,
// trim rows, words, stock moves and flags are fed this way, while the Parsed suite varies a type
// instead of a value. The fixture object is made anew for each case, so the stock that one move
// changes is not seen by the next.
class CountTest : public ::testing::TestWithParam<int> {};

TEST_P(CountTest, ReadsItsOwnText) {
  EXPECT_EQ(inventory::parse_count(std::to_string(GetParam())), GetParam());
}

TEST_P(CountTest, IsNotNegative) { EXPECT_GE(GetParam(), 0) << "count " << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Small, CountTest, ::testing::Values(0, 1, 7, 42));
// The end of a Range is left out, so this gives 10, 20, 30 and 40.
INSTANTIATE_TEST_SUITE_P(Tens, CountTest, ::testing::Range(10, 50, 10));

struct TrimCase {
  std::string input;
  std::string trimmed;
};

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, Trims) {
  const TrimCase& row = GetParam();
  EXPECT_EQ(inventory::trim(row.input), row.trimmed) << "input \"" << row.input << "\"";
}

const std::vector<TrimCase> trim_cases = {
    {"bolt", "bolt"}, {" bolt", "bolt"}, {"bolt ", "bolt"}, {"\t bolt \n", "bolt"}, {"", ""}};

INSTANTIATE_TEST_SUITE_P(Rows, TrimTable, ::testing::ValuesIn(trim_cases),
                         [](const ::testing::TestParamInfo<TrimCase>& row_info) {
                           // Case names must be unique and made of letters, digits and
                           // underscores, which inputs such as " bolt" or "" are not, so the row's
                           // index names it.
                           return "row" + std::to_string(row_info.index);
                         });

class WordTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WordTest, UpperIsIdempotent) {
  const std::string once = inventory::to_upper(GetParam());
  EXPECT_EQ(inventory::to_upper(once), once);
}

TEST_P(WordTest, OnPurposeNotEmpty) {
  if (failures_on_purpose()) {
    EXPECT_TRUE(GetParam().empty()) << GetParam();
  } else {
    EXPECT_FALSE(GetParam().empty());
  }
}

// The words can serve as case names because they are distinct and hold letters only; a word with a
// space or a repeated one would be refused.
INSTANTIATE_TEST_SUITE_P(Words, WordTest, ::testing::Values("bolt", "Nut", "washer"),
                         [](const ::testing::TestParamInfo<std::string>& word) { return word.param; });

class StockMoves : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override { stock_.add("bolt", 5); }
  inventory::Stock stock_;
};

TEST_P(StockMoves, TakeOrAdd) {
  const auto [count, take] = GetParam();
  if (take) {
    // Of the counts 1, 5 and 6 only 6 exceeds the 5 bolts from SetUp. Taking 5 empties the entry,
    // and count() then gives 0 for the missing item, which still equals 5 - 5.
    if (count > 5) {
      EXPECT_THROW(stock_.take("bolt", count), std::out_of_range);
      return;
    }
    stock_.take("bolt", count);
    EXPECT_EQ(stock_.count("bolt"), 5 - count);
  } else {
    stock_.add("bolt", count);
    EXPECT_EQ(stock_.count("bolt"), 5 + count);
  }
}

// Combine pairs each of the three counts with false and true, giving six cases.
INSTANTIATE_TEST_SUITE_P(Moves, StockMoves,
                         ::testing::Combine(::testing::Values(1, 5, 6), ::testing::Bool()));

// Typed tests named by a name generator instead of the type's index.
template <class T>
class Parsed : public ::testing::Test {};

struct WidthNames {
  template <class T>
  static std::string GetName(int) {  // NOLINT(readability-identifier-naming): GoogleTest's name
    return "bits" + std::to_string(8 * sizeof(T));
  }
};

using Widths = ::testing::Types<short, int, long long>;
// The alias keeps the commas of the type list out of the macro's arguments.
TYPED_TEST_SUITE(Parsed, Widths, WidthNames);

TYPED_TEST(Parsed, FitsACount) {
  // 12345 fits the narrowest type of the list, since a short reaches at least 32767, so the cast
  // loses nothing.
  const TypeParam value = static_cast<TypeParam>(inventory::parse_count("12345"));
  EXPECT_EQ(value, TypeParam(12345));
}

class Flags : public ::testing::TestWithParam<bool> {};

TEST_P(Flags, RoundTrip) { EXPECT_EQ(!!GetParam(), GetParam()); }

// With the prefix left empty, the case names start at the fixture's own name.
INSTANTIATE_TEST_SUITE_P(, Flags, ::testing::Bool());

}  // namespace
