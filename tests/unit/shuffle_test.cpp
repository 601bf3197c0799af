/*
 * Checks that shuffling by name gives a fixed order for a given seed, and how a run's seed is
 * chosen. The order tests shuffle a copy of the golden names, or records that carry them, and
 * compare the result with stored orders. The seed tests start from default settings, turn on one
 * option after another and look at the seed that comes out. Since the golden names feed the hash
 * as well as the orders, changing one of them calls for new reference values.
 */
#include "options/shuffle.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string_view>
#include <vector>

namespace {

using Names = std::vector<std::string_view>;

// The hash takes in the names in this sequence, so even reordering the list would invalidate the
// expected values below.
const Names golden_names = {
    "golden_cleanup_session_empty", "golden_deliver", "golden_deliver_no_target", "golden_list_empty",
    "golden_session_resume_empty",  "golden_setup",   "golden_stop_all",          "golden_stop_nonexistent",
    "golden_unknown_cmd",
};

const auto same_name = [](std::string_view name) { return name; };

// Takes the names by value because the shuffle works in place; the caller's list, often the shared
// golden one, stays as it was.
Names shuffled(std::uint64_t seed, Names names) {
  gild::shuffle_order(seed, names, same_name);
  return names;
}

// Expected orders and hashes were computed independently in Python with the
// interpreter's SipHash-1-3 (PYTHONHASHSEED=0 gives zero keys): hash(bytes)
// over the bytes the algorithm writes (count, then per name the tag 2, the
// name, 0xFF and 0, integers as 8 bytes little-endian), and draws
// hash(pack('<QQ', state, names_hash)) with j = i + draw % (n - i).
TEST(NamesHash, MatchesReferenceValues) {
  EXPECT_EQ(gild::names_hash(golden_names, same_name), 0x185b113ddc0652f1u);
  EXPECT_EQ(gild::names_hash(Names{"a"}, same_name), 0x498b87669d88bdf5u);
}

TEST(ShuffleOrder, MatchesReferenceOrders) {
  const struct {
    std::uint64_t seed;
    Names order;
  } table[] = {
      {0,
       {"golden_deliver", "golden_deliver_no_target", "golden_list_empty", "golden_setup",
        "golden_unknown_cmd", "golden_stop_nonexistent", "golden_session_resume_empty", "golden_stop_all",
        "golden_cleanup_session_empty"}},
      {42,
       {"golden_deliver", "golden_setup", "golden_deliver_no_target", "golden_unknown_cmd",
        "golden_session_resume_empty", "golden_stop_all", "golden_cleanup_session_empty",
        "golden_stop_nonexistent", "golden_list_empty"}},
      {18446744073709551615u,
       {"golden_setup", "golden_stop_nonexistent", "golden_cleanup_session_empty", "golden_list_empty",
        "golden_unknown_cmd", "golden_stop_all", "golden_deliver", "golden_deliver_no_target",
        "golden_session_resume_empty"}},
  };
  for (const auto& row : table) EXPECT_EQ(shuffled(row.seed, golden_names), row.order) << "seed " << row.seed;
}

TEST(ShuffleOrder, TheSelectionTakesPartInTheOrder) {
  // The first three names alone give an order of their own, not the
  // restriction of the nine-name order.
  const Names three(golden_names.begin(), golden_names.begin() + 3);
  // In the nine-name order for seed 42 these three come as deliver, deliver_no_target, cleanup;
  // alone they come as deliver_no_target, cleanup, deliver.
  EXPECT_EQ(shuffled(42, three),
            (Names{"golden_deliver_no_target", "golden_cleanup_session_empty", "golden_deliver"}));
}

TEST(ShuffleOrder, SmallSelectionsStayAsTheyAre) {
  EXPECT_EQ(shuffled(42, Names{}), Names{});
  // With one name the draw is taken modulo 1, which is 0, so the name can only swap with itself.
  EXPECT_EQ(shuffled(42, Names{"only"}), Names{"only"});
}

TEST(ShuffleOrder, WorksOnADequeOfRecords) {
  struct Item {
    int id;
    std::string_view name;
  };
  std::deque<Item> items;
  for (std::size_t i = 0; i < golden_names.size(); ++i)
    items.push_back({static_cast<int>(i), golden_names[i]});
  // The order depends on the names the function returns, so records must end up exactly as the
  // plain names do under the same seed.
  gild::shuffle_order(42, items, [](const Item& item) { return item.name; });
  const Names expected = shuffled(42, golden_names);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].name, expected[i]);
    // Each id is the record's index before the shuffle, so looking it up in the untouched list
    // shows that whole records moved.
    EXPECT_EQ(golden_names[static_cast<std::size_t>(items[i].id)], items[i].name) << "ids travel with names";
  }
}

TEST(ShuffleSeed, NanosecondsSinceEpoch) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(gild::nanoseconds_since_epoch(epoch), 0u);
  EXPECT_EQ(gild::nanoseconds_since_epoch(epoch + seconds(2) + nanoseconds(500)), 2'000'000'500u);
  // A time before the epoch has no unsigned count, so the result is empty instead of a wrapped
  // number.
  EXPECT_EQ(gild::nanoseconds_since_epoch(epoch - seconds(1)), std::nullopt);
}

TEST(ShuffleSeed, SeedWinsOverShuffleAndNoneWithoutEither) {
  gild::RunSettings settings;
  EXPECT_EQ(gild::run_shuffle_seed(settings), std::nullopt);
  settings.shuffle = true;
  settings.shuffle_seed = 7;
  // Both options are set here; the explicit 7 is used and the clock is not.
  EXPECT_EQ(gild::run_shuffle_seed(settings), 7u);
}

TEST(ShuffleSeed, ShuffleWithoutSeedTakesTheWallClock) {
  gild::RunSettings settings;
  settings.shuffle = true;
  const auto before = gild::nanoseconds_since_epoch(std::chrono::system_clock::now());
  // The call sits between two clock readings that bracket the seed; equality is allowed because
  // neighbouring readings may coincide.
  const auto seed = gild::run_shuffle_seed(settings);
  const auto after = gild::nanoseconds_since_epoch(std::chrono::system_clock::now());
  // Stops the test here if there is no seed, since the comparisons below dereference it.
  ASSERT_TRUE(seed.has_value());
  EXPECT_LE(*before, *seed);
  EXPECT_LE(*seed, *after);
}

}  // namespace
