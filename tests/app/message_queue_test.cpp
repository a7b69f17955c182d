// Posted and sent messages between threads, and the answers during shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/message_queue.h"

namespace app_message_queue_test {

using host::Message;
using host::MessageQueue;
using namespace std::chrono_literals;

TEST(MessageQueueTest, PostsComeOutInOrderAndQuitRaisesTheFlag) {
  MessageQueue q;
  q.BindToCurrentThread();
  EXPECT_EQ(host::CurrentQueue(), &q);
  q.Post(1, 10, 100);
  q.Post(2, 20, 200);
  EXPECT_TRUE(q.HasPosted(2));
  EXPECT_FALSE(host::CurrentThreadQuitRequested());
  q.PostQuit(7);
  EXPECT_TRUE(host::CurrentThreadQuitRequested());
  std::vector<uint32_t> seen;
  Message m;
  while (q.Peek(m)) seen.push_back(m.msg);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, host::kMsgQuit}));
  q.Unbind();
  EXPECT_EQ(host::CurrentQueue(), nullptr);
}

TEST(MessageQueueTest, SendToOwnThreadIsADirectCall) {
  MessageQueue q;
  q.BindToCurrentThread();
  q.Post(1);
  int calls = 0;
  q.SetHandler([&](const Message& m) {
    ++calls;
    return static_cast<intptr_t>(m.wParam * 2);
  });
  EXPECT_EQ(q.Send(9, 21), 42);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(q.PostedCount(), 1u);  // the posted message is still waiting
  q.Unbind();
}

TEST(MessageQueueTest, SendBlocksUntilTheOwnerServesIt) {
  MessageQueue q;
  q.BindToCurrentThread();
  std::atomic<bool> handled{false};
  q.SetHandler([&](const Message& m) {
    handled = true;
    return static_cast<intptr_t>(m.lParam + 1);
  });
  std::atomic<intptr_t> result{0};
  std::atomic<bool> returned{false};
  std::thread sender([&] {
    bool cancelled = true;
    result = q.Send(5, 0, 41, &cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(handled.load());  // the handler ran before the send returned
    returned = true;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(returned.load());
  // A wait wakes on the send and serves it; the posted queue stays empty.
  while (!returned) q.Wait(100);
  sender.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(q.PostedCount(), 0u);
  q.Unbind();
}

TEST(MessageQueueTest, NestedPumpsServeSends) {
  MessageQueue q;
  q.BindToCurrentThread();
  std::atomic<int> order{0};
  std::atomic<int> secondServedAt{-1};
  std::thread other;
  q.SetHandler([&](const Message& m) -> intptr_t {
    if (m.msg == 1) {
      // A modal loop inside a request: it keeps answering other sends.
      other = std::thread([&] { q.Send(2); });
      while (secondServedAt < 0) q.ServeSends();
      order = 1;
      return 1;
    }
    secondServedAt = order.load();
    return 2;
  });
  std::thread first([&] { EXPECT_EQ(q.Send(1), 1); });
  while (order == 0) q.Wait(10);
  first.join();
  other.join();
  EXPECT_EQ(secondServedAt.load(), 0);  // served while the first was still open
  q.Unbind();
}

TEST(MessageQueueTest, ShutdownAnswersPendingAndNewSendsAsCancelled) {
  MessageQueue q;
  q.BindToCurrentThread();
  int handled = 0;
  q.SetHandler([&](const Message&) {
    ++handled;
    return 5;
  });
  constexpr int kSenders = 4;
  std::atomic<int> cancelledCount{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&] {
      bool cancelled = false;
      EXPECT_EQ(q.Send(3, 0, 0, &cancelled), 0);
      if (cancelled) ++cancelledCount;
    });
  std::this_thread::sleep_for(20ms);  // all of them blocked, none served
  q.BeginShutdown();
  for (auto& t : senders) t.join();
  EXPECT_EQ(cancelledCount.load(), kSenders);
  // Late senders never block.
  std::thread late([&] {
    bool cancelled = false;
    EXPECT_EQ(q.Send(3, 0, 0, &cancelled), 0);
    EXPECT_TRUE(cancelled);
  });
  late.join();
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(q.ShuttingDown());
  q.Unbind();
}

TEST(MessageQueueTest, AThrowingHandlerStillAnswersTheSender) {
  MessageQueue q;
  q.BindToCurrentThread();
  q.SetHandler([](const Message&) -> intptr_t { throw std::runtime_error("handler failed"); });
  std::atomic<bool> answered{false};
  std::thread sender([&] {
    bool cancelled = false;
    EXPECT_EQ(q.Send(1, 0, 0, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    answered = true;
  });
  bool threw = false;
  while (!answered) {
    try {
      q.Wait(10);
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }
  sender.join();
  EXPECT_TRUE(threw);  // the owner still sees the failure
  q.Unbind();
}

TEST(MessageQueueTest, WaitWakesOnPostWakeAndTimeout) {
  MessageQueue q;
  q.BindToCurrentThread();
  // A wait that was not woken lasts ten minutes: far beyond what a busy
  // machine adds to a woken one.
  auto timed = [&](auto&& poke) {
    std::thread t(poke);
    auto start = std::chrono::steady_clock::now();
    q.Wait(600000);
    auto took = std::chrono::steady_clock::now() - start;
    t.join();
    return took;
  };
  EXPECT_LT(timed([&] { std::this_thread::sleep_for(10ms); q.Post(1); }), 300s);
  Message m;
  EXPECT_TRUE(q.Peek(m));
  EXPECT_LT(timed([&] { std::this_thread::sleep_for(10ms); q.Wake(); }), 300s);
  auto start = std::chrono::steady_clock::now();
  q.Wait(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 15ms);
  q.Unbind();
}

}  // namespace app_message_queue_test
