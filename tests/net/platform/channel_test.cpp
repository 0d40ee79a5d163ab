/*
 * Checks both ends of a queue between threads: order, capacity, time-outs and what one end sees
 * once the other is gone. Senders can be copied, and the receiver finds the queue disconnected
 * only when the last copy is gone and the messages are used up. For that reason several tests move
 * an end into a short scope to drop it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/platform/channel.hpp"
#include "tests/wait_until.hpp"

namespace net {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ABoundedQueueRefusesWhenFullAndGivesTheValueBack) {
  auto [tx, rx] = bounded_channel<std::string>(2);
  EXPECT_TRUE(tx.try_send("a"));
  EXPECT_TRUE(tx.try_send("b"));
  auto full = tx.try_send("c");
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().why, SendError::Full);
  EXPECT_EQ(full.error().value, "c");
  EXPECT_EQ(rx.queued(), 2u);
  EXPECT_EQ(rx.recv(), "a");
  EXPECT_TRUE(tx.try_send("c"));  // room again
  EXPECT_EQ(rx.recv(), "b");
  EXPECT_EQ(rx.recv(), "c");
}

TEST(Channel, AnUnboundedQueueTakesEverything) {
  auto [tx, rx] = channel<int>();
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(tx.send(i));
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(rx.recv(), i);
}

TEST(Channel, TheReceiverDrainsWhatIsLeftOnceEverySenderIsGone) {
  auto [tx, rx] = channel<int>();
  {
    // A copy feeding the same queue. Its message stays there after the copy is gone.
    Sender<int> second = tx;
    ASSERT_TRUE(second.send(1));
  }
  ASSERT_TRUE(tx.send(2));
  { Sender<int> gone = std::move(tx); }
  // Messages left behind come first, in order. Only the empty queue reports that it is
  // disconnected.
  EXPECT_EQ(rx.recv(), 1);
  auto two = rx.try_recv();
  ASSERT_TRUE(std::holds_alternative<int>(two));
  EXPECT_EQ(std::get<int>(two), 2);
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_EQ(std::get<RecvError>(rx.try_recv()), RecvError::Disconnected);
  EXPECT_EQ(std::get<RecvError>(rx.recv_timeout(1ms)), RecvError::Disconnected);
}

TEST(Channel, SendingToAGoneReceiverGivesTheValueBack) {
  // A unique_ptr cannot be copied, so a failed send has to move the value back out through its
  // error.
  auto [tx, rx] = channel<std::unique_ptr<int>>();
  ASSERT_TRUE(tx.send(std::make_unique<int>(1)));
  { auto gone = std::move(rx); }
  auto r = tx.send(std::make_unique<int>(7));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().why, SendError::Disconnected);
  EXPECT_EQ(*r.error().value, 7);
}

TEST(Channel, ReceivingWithATimeOutWaitsAtMostThatLong) {
  auto [tx, rx] = channel<int>();
  // The sender is still alive, so an empty queue gives Empty or Timeout and not Disconnected.
  EXPECT_EQ(std::get<RecvError>(rx.try_recv()), RecvError::Empty);
  EXPECT_EQ(std::get<RecvError>(rx.recv_timeout(10ms)), RecvError::Timeout);
  // Sent once the receiver waits.
  const pid_t receiver = waiting::this_thread_id();
  std::thread t([tx = std::move(tx), receiver]() mutable {
    (void)waiting::wait_until([&] { return waiting::blocked(receiver); });
    (void)tx.send(42);
  });
  // Ten seconds is only a ceiling; the send wakes the receiver earlier.
  auto got = rx.recv_timeout(10s);
  t.join();
  ASSERT_TRUE(std::holds_alternative<int>(got));
  EXPECT_EQ(std::get<int>(got), 42);
}

TEST(Channel, ManySendersOnOtherThreadsReachOneReceiver) {
  auto [tx, rx] = channel<int>();
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([k, tx]() mutable {
      for (int i = 0; i < 1000; ++i) (void)tx.send(k * 1000 + i);
    });
  { auto last = std::move(tx); }
  long sum = 0;
  int count = 0;
  // Ends when every sender is gone. Without dropping this thread's own tx above, the last recv
  // would wait for ever.
  while (auto v = rx.recv()) {
    sum += *v;
    ++count;
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 4000);
  // The values are 0 to 3999, once each, which sum to 7998000. Together with the count this shows
  // a lost or doubled message.
  EXPECT_EQ(sum, 3999L * 4000 / 2);
}

}  // namespace
}  // namespace net
