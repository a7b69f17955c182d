// The virtual back buffer, the present, and recovery from a lost device.
#include <gtest/gtest.h>

#include "draw/dd_lock.h"
#include "draw_fixture.h"
#include "host/frame_mailbox.h"

namespace draw_present_test {

using namespace drawtest;

TEST_F(DrawTest, VirtualBackBufferRedirectsAndIsCopiedBackWhenSwitchedOff) {
  FillAll(BackBuffer, 0xFF000000);
  DDSetVirtualBackBuffer(1);
  DDSURFACEDATA& red = Make(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
  DDBlt(&BackBuffer, 0, 0, 2, 2, &red, 0, 0, 0);
  EXPECT_EQ(Px(VirBackBuffer, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(Px(BackBuffer, 1, 1), 0xFF000000u);
  {
    cSurfaceLock lock;
    ASSERT_TRUE(lock.Lock(&BackBuffer));
    EXPECT_EQ(lock.m_lpSD, &VirBackBuffer);
    lock.Row32(5)[5] = 0x00123456;  // transparent in the virtual buffer
  }
  DDSetVirtualBackBuffer(0);
  // The copy is opaque whatever the alpha of the virtual buffer.
  EXPECT_EQ(Px(BackBuffer, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(Px(BackBuffer, 5, 5), 0xFF123456u);
  EXPECT_EQ(lpDTCon->dwAlphaOp, 2u);
}

TEST_F(DrawTest, PresentCopiesTheVirtualBufferWithTheDrawStateInForce) {
  FillAll(BackBuffer, 0xFF0000FF);
  DDSetVirtualBackBuffer(1);
  FillAll(VirBackBuffer, 0xFFFF0000);
  DDSetDrawColor(0x80FFFFFF);  // the play scene's screen colour: half over the last picture
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);
  DDResetDrawColor();
  EXPECT_EQ(bVirtualPresented, 1);
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFF80007Fu);
  DDSetVirtualBackBuffer(0);
}

// The present of the virtual buffer under the plain state: the back buffer,
// the frame and the state left behind are those of its opaque copy.
TEST_F(DrawTest, PresentOfTheVirtualBufferLeavesTheBackBufferTheFrameAndTheStateOfItsCopy) {
  FillAll(BackBuffer, 0xFF0000FF);
  DDSetVirtualBackBuffer(1);
  FillAll(VirBackBuffer, 0xFFFF0000);
  VirBackBuffer.Texture()->Row32(2)[3] = 0x00123456;  // transparent in the virtual buffer
  VirBackBuffer.Texture()->Row32(479)[639] = 0x80ABCDEF;
  DDSetAlphaOp(4);
  ASSERT_EQ(DDPresent(60, 0, nullptr), 1);
  EXPECT_EQ(bVirtualPresented, 1);
  EXPECT_EQ(lpDTCon->dwAlphaOp, 2u);  // the copy resets the alpha operation
  EXPECT_EQ(Px(BackBuffer, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Px(BackBuffer, 3, 2), 0xFF123456u);  // the copy is opaque
  EXPECT_EQ(Px(BackBuffer, 639, 479), 0xFFABCDEFu);
  std::vector<uint32_t> frame;
  ASSERT_TRUE(host::LastFrame(frame));
  ASSERT_EQ(frame.size(), 640u * 480u);
  EXPECT_EQ(frame[0], 0x00FF0000u);
  EXPECT_EQ(frame[2 * 640 + 3], 0x00123456u);
  EXPECT_EQ(frame[479 * 640 + 639], 0x00ABCDEFu);
  DDSetVirtualBackBuffer(0);
}

TEST_F(DrawTest, PresentWaitsThenHandsOverAnXrgbFrame) {
  std::vector<int> waits;
  DDSetFrameWaitHandler([&](int rate) { waits.push_back(rate); });
  FillAll(BackBuffer, 0xFF000000);
  BackBuffer.Texture()->Row32(479)[639] = 0xFFABCDEF;
  ASSERT_EQ(DDPresent(50, 0, nullptr), 1);
  EXPECT_EQ(waits, std::vector<int>{50});
  std::vector<uint32_t> frame;
  ASSERT_TRUE(host::LastFrame(frame));
  ASSERT_EQ(frame.size(), 640u * 480u);
  EXPECT_EQ(frame[479 * 640 + 639], 0x00ABCDEFu);
  EXPECT_EQ(frame[0], 0u);
}

TEST_F(DrawTest, DeviceLossRestoresEverySurfaceKind) {
  WriteFile("bmp/Block.bmp", MakeBmp24(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
  const int rows[] = {2, 3, 63, 69, 70};
  ASSERT_TRUE(DDLoadSurfaces(Surfaces, rows, 5));
  FillAll(Surfaces[63], 0xFF111111);
  FillAll(Surfaces[69], 0xFF222222);
  FillAll(Surfaces[70], 0xFF333333);
  cVector<DDSURFACEDATA> owned;
  cVector<DDSURFACEINFO> ownedInfo;
  ASSERT_TRUE(DDAddSurface(owned, ownedInfo, 8, 8, 1, 0, 0, 0));
  FillAll(owned.At(0), 0xFF444444);
  int fontRestores = 0;
  DDSetFontRestoreHandler([&] { ++fontRestores; });

  DDSimulateDeviceLoss();
  EXPECT_EQ(DDPresent(60, 0, nullptr), 0);
  ASSERT_EQ(DDRestoreSurface(), 1);
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);
  EXPECT_EQ(fontRestores, 1);
  // Loaded pictures come back from their files.
  EXPECT_EQ(Px(Surfaces[2], 0, 0), 0xFF000001u);
  EXPECT_EQ(Px(Surfaces[2], 3, 1), 0xFF000008u);
  EXPECT_EQ(Surfaces[2].bLost, 0);
  // Blank video surfaces come back empty and marked for their owners.
  for (DDSURFACEDATA* sd : {&Surfaces[63], &Surfaces[69], &owned.At(0), &VirBackBuffer, &WorkSD}) {
    EXPECT_EQ(sd->bLost, 1);
    ASSERT_NE(sd->Texture(), nullptr);
    EXPECT_EQ(Px(*sd, 0, 0), 0u);
  }
  // System-memory pictures survive.
  EXPECT_EQ(Px(Surfaces[70], 0, 0), 0xFF333333u);
  EXPECT_EQ(Surfaces[70].bLost, 0);
  // A second restore frees nothing twice.
  EXPECT_EQ(DDRestoreSurface(), 1);
  DDReleaseSurfaceVector(owned);
}

TEST_F(DrawTest, AThousandOwnedSurfacesSurviveGrowthAndRestore) {
  cVector<DDSURFACEDATA> v;
  cVector<DDSURFACEINFO> vi;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(DDAddSurface(v, vi, 4 + i % 7, 3, 1, 0, 0, 0));  // the vector moves its records as it grows
    FillAll(v.At(i), 0xFF000000u + static_cast<uint32_t>(i));
  }
  DDSimulateDeviceLoss();
  ASSERT_EQ(DDRestoreSurface(), 1);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(v.At(i).bLost, 1) << i;
    ASSERT_NE(v.At(i).Texture(), nullptr) << i;
    ASSERT_EQ(v.At(i).nWidth, 4 + i % 7);
    ASSERT_EQ(Px(v.At(i), 0, 0), 0u);
  }
  DDReleaseSurfaceVector(v);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(v.At(i).lpDT, nullptr);
}

}  // namespace draw_present_test
