/*
 * Checks that a window record survives saving and loading, that loading clamps it to the display,
 * and that a failed load leaves it untouched. File builds the expected bytes, which serve both as
 * the reference for a save and as planted input for a load. Load results are 1 for success and 0
 * for failure.
 */
#include "app/window_data.h"

#include <gtest/gtest.h>

#include "fixtures/byte_builder.h"
#include "scratch_dir.h"

namespace app_window_data_test {

using fixture::ByteBuilder;

class WindowDataTest : public apptest::ScratchDirTest {
 protected:
  static ByteBuilder File(int x, int y, int w, int h, int max) {
    ByteBuilder b;
    // Eight 32-bit values make the 32 bytes; the order is the file layout.
    b.I32(816).I32(5).I32(x).I32(y).I32(w).I32(h).I32(max).I32(0);
    return b;
  }
};

TEST_F(WindowDataTest, SavesThirtyTwoBytesAndReadsThemBack) {
  cWindowData w;
  w.Set(120, 80, 640, 480, 1);
  ASSERT_TRUE(w.SaveToFile(kWindowDataPath));
  EXPECT_EQ(ReadText("user_data/Window.dat"), File(120, 80, 640, 480, 1).AsString());
  cWindowData r;
  ASSERT_EQ(LoadWindowData(kWindowDataPath, r, 1920, 1040), 1);
  EXPECT_EQ(r.x, 120);
  EXPECT_EQ(r.y, 80);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  EXPECT_EQ(r.maximised, 1);
}

TEST_F(WindowDataTest, LoadClampsPositionAndSizeToTheDisplay) {
  // Position clamps to 0 and the full display size, ignoring the window's own size: x 5000 becomes
  // 1920 even at width 640. Sizes 0 and -5 become 100.
  struct Case {
    int x, y, w, h;
    int ex, ey, ew, eh;
  } cases[] = {
      {-50, 10, 640, 480, 0, 10, 640, 480},
      {5000, 3000, 640, 480, 1920, 1040, 640, 480},
      {0, 0, 0, -5, 0, 0, 100, 100},
      {0, 0, 100000, 99999, 0, 0, 1920, 1040},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(File(c.x, c.y, c.w, c.h, 0).WriteFile("user_data/Window.dat"));
    host::InvalidatePathCache();
    cWindowData r;
    ASSERT_EQ(LoadWindowData(kWindowDataPath, r, 1920, 1040), 1);
    EXPECT_EQ(r.x, c.ex);
    EXPECT_EQ(r.y, c.ey);
    EXPECT_EQ(r.width, c.ew);
    EXPECT_EQ(r.height, c.eh);
  }
}

TEST_F(WindowDataTest, MissingOrDamagedFileLeavesTheRecord) {
  cWindowData r;
  r.Set(1, 2, 3, 4, 0);
  EXPECT_EQ(LoadWindowData(kWindowDataPath, r, 1920, 1040), 0);
  ByteBuilder shortFile;
  // Only 16 of 32 bytes; x stays 1, not the 7 stored here.
  shortFile.I32(816).I32(5).I32(7).I32(7);
  ASSERT_TRUE(shortFile.WriteFile("user_data/Window.dat"));
  host::InvalidatePathCache();
  EXPECT_EQ(LoadWindowData(kWindowDataPath, r, 1920, 1040), 0);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.width, 3);
}

}  // namespace app_window_data_test
