// The frame hand-off between the drawing thread and the window thread.
#include "host/frame_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace host_frame_mailbox_test {

constexpr size_t kPixels = static_cast<size_t>(host::kFrameWidth) * host::kFrameHeight;

void PublishFilled(uint32_t value) {
  uint32_t* back = host::BackFrame();
  std::fill(back, back + kPixels, value);
  host::PublishBackFrame();
}

TEST(FrameMailbox, TheWindowThreadTakesTheNewestFrameAndKeepsItWhileMoreArePublished) {
  host::ClearFrames();
  EXPECT_EQ(host::TakeNewFrame(), nullptr);
  std::vector<uint32_t> last;
  EXPECT_FALSE(host::LastFrame(last));

  PublishFilled(1);
  PublishFilled(2);  // replaces the frame not yet shown
  const uint32_t* front = host::TakeNewFrame();
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front[0], 2u);
  EXPECT_EQ(host::TakeNewFrame(), nullptr);  // nothing new since

  // The drawing thread goes on; the front frame stays as it was taken.
  PublishFilled(3);
  PublishFilled(4);
  PublishFilled(5);
  EXPECT_TRUE(std::all_of(front, front + kPixels, [](uint32_t p) { return p == 2; }));
  ASSERT_TRUE(host::LastFrame(last));
  EXPECT_EQ(last[kPixels - 1], 5u);

  const uint32_t* next = host::TakeNewFrame();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next[kPixels - 1], 5u);
  ASSERT_TRUE(host::LastFrame(last));  // the taken frame is still the last one
  EXPECT_EQ(last[0], 5u);
}

TEST(FrameMailbox, PublishCopiesARectOfAnyPitch) {
  host::ClearFrames();
  std::vector<uint32_t> wide(static_cast<size_t>(host::kFrameWidth + 8) * host::kFrameHeight, 7);
  wide[static_cast<size_t>(host::kFrameHeight - 1) * (host::kFrameWidth + 8) + host::kFrameWidth - 1] = 9;
  host::PublishFrame(wide.data(), host::kFrameWidth + 8);
  const uint32_t* f = host::TakeNewFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f[0], 7u);
  EXPECT_EQ(f[kPixels - 1], 9u);
}

// A frame is seen whole or not at all, however the two threads interleave.
TEST(FrameMailbox, NoFrameIsTornBetweenThreads) {
  host::ClearFrames();
  std::atomic<bool> done{false};
  std::thread drawer([&] {
    for (uint32_t k = 1; k <= 300; ++k) PublishFilled(k);
    done = true;
  });
  uint32_t lastSeen = 0;
  int torn = 0, backwards = 0;
  for (;;) {
    bool finished = done.load();
    if (const uint32_t* f = host::TakeNewFrame()) {
      uint32_t v = f[0];
      if (!std::all_of(f, f + kPixels, [v](uint32_t p) { return p == v; })) ++torn;
      if (v <= lastSeen) ++backwards;
      lastSeen = v;
    } else if (finished) {
      break;
    } else {
      std::this_thread::yield();
    }
  }
  drawer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(lastSeen, 300u);
}

}  // namespace host_frame_mailbox_test
