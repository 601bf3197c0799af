#include "channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

gild::FinishedTest record(std::size_t id) {
  gild::FinishedTest finished;
  finished.id = id;
  return finished;
}

TEST(ResultChannel, DeliversInSendOrder) {
  gild::ResultChannel channel;
  for (std::size_t id = 0; id < 3; ++id) ASSERT_TRUE(channel.send(record(id)));
  for (std::size_t id = 0; id < 3; ++id) EXPECT_EQ(channel.receive().id, id);
}

TEST(ResultChannel, ReceiveUntilAPassedDeadlineReturnsAtOnce) {
  gild::ResultChannel channel;
  EXPECT_FALSE(channel.receive_until(gild::ResultChannel::Clock::now()).has_value());
  ASSERT_TRUE(channel.send(record(7)));
  const auto got = channel.receive_until(gild::ResultChannel::Clock::now() - std::chrono::seconds(1));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->id, 7u);
}

TEST(ResultChannel, ManySendersOneReceiver) {
  gild::ResultChannel channel;
  constexpr std::size_t senders = 8;
  constexpr std::size_t each = 200;
  std::vector<std::thread> threads;
  for (std::size_t s = 0; s < senders; ++s) {
    threads.emplace_back([&channel, s] {
      for (std::size_t i = 0; i < each; ++i) channel.send(record(s * each + i));
    });
  }
  std::set<std::size_t> seen;
  for (std::size_t i = 0; i < senders * each; ++i) seen.insert(channel.receive().id);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(seen.size(), senders * each);
}

TEST(ResultChannel, SendFailsOnceTheReceiverIsReleased) {
  gild::ResultChannel channel;
  ASSERT_TRUE(channel.send(record(1)));
  channel.release_receiver();
  EXPECT_FALSE(channel.send(record(2)));
}

}  // namespace
