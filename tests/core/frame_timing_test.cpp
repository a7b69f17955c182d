// Frame pacing and measuring on an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/frame_timing.h"
#include "app/scene_mgr.h"
#include "host/clock.h"

namespace core_frame_timing_test {

uint32_t gNow = 0;

class FrameTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 5000;
    host::SetClockSource([] { return gNow; });
    ResetFrameTiming();
  }
  void TearDown() override { host::SetClockSource(nullptr); }
};

TEST_F(FrameTimingTest, GateOpensEvery16MsFromTheMomentItOpened) {
  EXPECT_TRUE(FrameGate(0));
  EXPECT_TRUE(FrameGate(60));  // the first call opens
  gNow += 15;
  EXPECT_FALSE(FrameGate(60));
  gNow += 1;
  EXPECT_TRUE(FrameGate(60));  // 1000 / 60 truncated
  gNow += 20;                  // opened late: the next 16 ms count from here
  EXPECT_TRUE(FrameGate(60));
  gNow += 15;
  EXPECT_FALSE(FrameGate(60));
  gNow += 1;
  EXPECT_TRUE(FrameGate(60));
}

TEST_F(FrameTimingTest, GateAndLimiterSurviveTheClockWrap) {
  gNow = 0xFFFFFFF8u;
  ResetFrameTiming();
  EXPECT_TRUE(FrameGate(60));
  gNow += 16;  // wraps past zero
  EXPECT_TRUE(FrameGate(60));
  EXPECT_TRUE(FrameLimit(60));
  gNow += 17;
  EXPECT_TRUE(FrameLimit(60));
}

TEST_F(FrameTimingTest, FpsCountsFinishedOneSecondWindows) {
  // Steady 60 frames a second, one call per frame.
  const uint32_t base = gNow;
  int last = -1;
  for (int frame = 0; frame < 200; ++frame) {
    gNow = base + static_cast<uint32_t>(frame * 1000 / 60);
    last = GetFps(1);
    if (frame < 60) {
      EXPECT_EQ(last, 0) << frame;
    }
  }
  EXPECT_GE(last, 59);
  EXPECT_LE(last, 60);
  EXPECT_EQ(GetFps(0), last);
}

TEST_F(FrameTimingTest, FpsClosingFrameCountsInNeitherWindow) {
  GetFps(1);  // opens the window at 5000, counts 1
  for (int i = 0; i < 4; ++i) GetFps(1);  // 5 counted
  gNow += 1000;
  EXPECT_EQ(GetFps(1), 5);  // closes: this frame is not counted
  gNow += 999;
  EXPECT_EQ(GetFps(1), 5);
  gNow += 1;
  EXPECT_EQ(GetFps(1), 1);  // only the one frame between the two closes
}

TEST_F(FrameTimingTest, LimiterReleasesFrameNAtStartPlusNTimesPeriod) {
  const uint32_t start = gNow;
  EXPECT_TRUE(FrameLimit(60));  // frame 0 at the start
  for (int n = 1; n < 60; ++n) {
    uint32_t due = start + static_cast<uint32_t>(std::ceil((1000.0 / 60) * n));
    gNow = due - 1;
    EXPECT_FALSE(FrameLimit(60)) << n;
    gNow = due;
    EXPECT_TRUE(FrameLimit(60)) << n;
  }
  // The 60th frame re-based the window at its release time.
  uint32_t rebase = gNow;
  gNow = rebase;
  EXPECT_TRUE(FrameLimit(60));  // frame 0 of the new window
  gNow = rebase + 16;
  EXPECT_FALSE(FrameLimit(60));
  gNow = rebase + 17;
  EXPECT_TRUE(FrameLimit(60));
}

TEST_F(FrameTimingTest, LimiterCatchesUpAfterAStall) {
  EXPECT_TRUE(FrameLimit(60));
  gNow += 101;  // a stall: frames 1..6 are overdue
  int released = 0;
  while (FrameLimit(60)) ++released;
  EXPECT_EQ(released, 6);
  EXPECT_TRUE(FrameLimit(0));
}

TEST_F(FrameTimingTest, FrameTimeMeasuresFromTheStamp) {
  StartFrameTime();
  gNow += 7;
  EXPECT_EQ(GetFrameTime(1), 7u);
  gNow += 5;
  EXPECT_EQ(GetFrameTime(0), 7u);
}

TEST_F(FrameTimingTest, CountFramesModes) {
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(CountFrames(1, 3));
  EXPECT_EQ(got, (std::vector<int>{0, 0, 1, 0, 0, 1}));
  for (unsigned n : {0u, 1u})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CountFrames(1, n), 1) << n;
  CountFrames(1, 5);
  EXPECT_EQ(CountFrames(2, 5), 0);
  EXPECT_EQ(CountFrames(0, 5), 0);
  EXPECT_EQ(CountFrames(2, 5), 1);
  EXPECT_EQ(CountFrames(2, 5), 1);  // mode 2 changes nothing
}

TEST(FpsTextTest, AverageChangesEvery16Frames) {
  cFpsText text;
  for (int i = 0; i < 15; ++i) EXPECT_EQ(text.Update(60, 5), "FPS60( 0)");
  EXPECT_EQ(text.Update(60, 5), "FPS60( 5)");
  for (int i = 0; i < 15; ++i) EXPECT_EQ(text.Update(59, 40), "FPS59( 5)");
  // 16 samples of 40 then: (15 * 40 + 40) >> 4
  EXPECT_EQ(text.Update(9, 40), "FPS 9(40)");
}

}  // namespace core_frame_timing_test
