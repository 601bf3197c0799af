/*
 * Drives the channel that hands finished-test records from sending threads to one receiver. The
 * tests tell records apart by id and check that they arrive in sending order, that a deadline
 * already reached does not block, that concurrent senders lose nothing, and that sending is
 * refused once the receiver's side is released. A send answers with a bool, so the sender itself
 * learns whether its record was taken.
 */
#include "case/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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
  // Nothing is queued and the deadline has been reached, so the answer is an empty optional
  // instead of a wait.
  EXPECT_FALSE(channel.receive_until(gild::ResultChannel::Clock::now()).has_value());
  ASSERT_TRUE(channel.send(record(7)));
  // The deadline lies a second back, yet a record that is already queued must still be handed
  // over: the queue counts before the clock.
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
      // Sender s covers the ids from s * 200 to s * 200 + 199, so sender 2 sends 400 to 599 and no
      // two senders share an id. 1600 distinct ids at the end mean that no record was lost or
      // delivered twice.
      for (std::size_t i = 0; i < each; ++i) channel.send(record(s * each + i));
    });
  }
  std::set<std::size_t> seen;
  // Receives exactly as many records as are sent, while the senders may still be running; a
  // further receive would have nothing to wait for.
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

// Each queued record is a node of its own; releasing a long queue, or
// dropping a channel that still holds one, frees them one by one rather than
// by a recursion as deep as the queue.
TEST(ResultChannel, LongQueuesAreDroppedWithoutDeepRecursion) {
  constexpr std::size_t queued = 300000;
  {
    gild::ResultChannel channel;
    for (std::size_t id = 0; id < queued; ++id) ASSERT_TRUE(channel.send(record(id)));
    channel.release_receiver();
    EXPECT_FALSE(channel.send(record(queued)));
  }
  gild::ResultChannel dropped;
  for (std::size_t id = 0; id < queued; ++id) ASSERT_TRUE(dropped.send(record(id)));
}

// A record sent in a slot made elsewhere arrives like any other, in order.
TEST(ResultChannel, SlotsMadeByTheStarterCarryTheirRecords) {
  gild::ResultChannel channel;
  auto slot = std::make_unique<gild::ResultSlot>();
  slot->record = record(4);
  slot->record.captured_output = "printed";
  // The slot's ownership passes to the channel, so the test reads the record back only through
  // receive.
  ASSERT_TRUE(channel.send(std::move(slot)));
  ASSERT_TRUE(channel.send(record(5)));
  const gild::FinishedTest first = channel.receive();
  EXPECT_EQ(first.id, 4u);
  EXPECT_EQ(first.captured_output, "printed");
  EXPECT_EQ(channel.receive().id, 5u);
  EXPECT_FALSE(channel.receive_until(gild::ResultChannel::Clock::now()).has_value());
}

}  // namespace
