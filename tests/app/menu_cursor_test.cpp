/*
 * Drives cMenuCursor and PlayCursorSound with hand-made direction bits, then with a scripted input
 * file that goes through the poll and the repeat filter. Moves act on the state that Current()
 * returns, so a test sets a column or row there, makes a call and reads back the index and the
 * pixel position worked out from it. The sound and script tests use process-wide state and a
 * temporary file, and put both away before they end.
 */
#include "app/menu_cursor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/input_script_feed.h"
#include "app/key_state.h"
#include "audio/audio_test_util.h"
#include "audio/dsound.h"
#include "host/virtual_keys.h"

namespace app_menu_cursor_test {


TEST(MenuCursor, GridWraps) {
  cMenuCursor m;
  uint16_t right = kDirRight, left = kDirLeft, up = kDirUp;
  m.Current()->nColumn = 2;
  // After the bits come the origin, the step per cell, then the columns and rows. Column 2 of 3
  // steps right to 0, at x 10; left wraps back to 2, at 10 + 2 * 100 = 210; up from row 0 of 4
  // gives row 3, at 20 + 3 * 30 = 110.
  m.MoveGrid(&right, 10, 20, 100, 30, 3, 4);
  EXPECT_EQ(m.Current()->nColumn, 0);
  EXPECT_EQ(m.Current()->x, 10);
  m.MoveGrid(&left, 10, 20, 100, 30, 3, 4);
  EXPECT_EQ(m.Current()->nColumn, 2);
  EXPECT_EQ(m.Current()->x, 210);
  m.MoveGrid(&up, 10, 20, 100, 30, 3, 4);
  EXPECT_EQ(m.Current()->nRow, 3);
  EXPECT_EQ(m.Current()->y, 110);
  // No rows or no columns (nothing enabled): the cursor rests on the origin;
  // a negative count changes nothing.
  m.MoveGrid(&up, 10, 20, 100, 30, 3, 0);
  EXPECT_EQ(m.Current()->nRow, 0);
  EXPECT_EQ(std::make_pair(m.Current()->x, m.Current()->y), std::make_pair(10, 20));
  m.Current()->nColumn = 2;
  m.MoveGrid(&right, 50, 60, 100, 30, 0, 4);
  EXPECT_EQ(std::make_pair(m.Current()->x, m.Current()->y), std::make_pair(50, 60));
  // The new origin 70, 80 must not show up: with a count of -1 the position of the call before
  // stays.
  m.MoveGrid(&right, 70, 80, 100, 30, -1, 4);
  EXPECT_EQ(std::make_pair(m.Current()->x, m.Current()->y), std::make_pair(50, 60));
}

TEST(MenuCursor, ListScrollsAndJumpsPages) {
  // A page jump moves by visible - 1 rows and takes the top along: from 3 with top 0 it lands on
  // 12 with top 9. Both ends clamp instead of wrapping, so 20 stops at 24 with top 25 - 10 = 15.
  // With pageJump 0, right leaves the list alone.
  struct Case {
    uint16_t bits;
    int index, top, total, visible, pageJump;
    int expIndex, expTop;
  } cases[] = {
      {kDirDown, 9, 0, 25, 10, 0, 10, 1},    {kDirUp, 5, 5, 25, 10, 0, 4, 4},
      {kDirUp, 0, 0, 25, 10, 0, 0, 0},       {kDirDown, 24, 15, 25, 10, 0, 24, 15},
      {kDirRight, 3, 0, 25, 10, 1, 12, 9},   {kDirRight, 20, 15, 25, 10, 1, 24, 15},
      {kDirLeft, 12, 9, 25, 10, 1, 3, 0},    {kDirLeft, 4, 0, 25, 10, 1, 0, 0},
      {kDirRight, 3, 0, 25, 10, 0, 3, 0},    {kDirDown, 3, 0, 4, 10, 0, 3, 0},
      {kDirRight, 1, 0, 4, 10, 1, 3, 0},
  };
  for (const Case& c : cases) {
    cMenuCursor m;
    m.Current()->nRow = c.index;
    int top = c.top;
    uint16_t bits = c.bits;
    m.MoveList(&bits, 1, &top, 100, 16, 40, c.visible, c.total, c.pageJump);
    EXPECT_EQ(m.Current()->nRow, c.expIndex) << c.bits << " " << c.index;
    EXPECT_EQ(top, c.expTop) << c.bits << " " << c.index;
    EXPECT_EQ(m.Current()->y, 100 + 16 * (c.expIndex - c.expTop));
    EXPECT_EQ(m.Current()->x, 40);
  }
}

TEST(MenuCursor, StackPushPop) {
  cMenuCursor m;
  m.Pop(2);  // a single state: nothing happens
  EXPECT_EQ(m.Depth(), 1);
  EXPECT_EQ(m.Below(), nullptr);
  *m.Current() = {1, 2, 3, 4};
  // Push(1) starts the new state as a copy of the current one, Push(0) starts it at zero.
  m.Push(1);
  EXPECT_EQ(m.Current()->nRow, 2);
  ASSERT_NE(m.Below(), nullptr);
  *m.Current() = {5, 6, 7, 8};
  for (int i = 0; i < 100; ++i) m.Push(0);  // the storage moves; indices stay right
  for (int i = 0; i < 100; ++i) m.Pop(1);
  EXPECT_EQ(m.Current()->nRow, 6);
  // Pop(2) carries the top state's values down, so 5, 6, 7, 8 replace 1, 2, 3, 4 below. Pop(1)
  // drops them and the lower state comes back as it was.
  m.Pop(2);
  EXPECT_EQ(m.Current()->nColumn, 5);
  EXPECT_EQ(m.Current()->y, 8);
  m.Push(0);
  EXPECT_EQ(m.Current()->nColumn, 0);
  m.Pop(1);
  EXPECT_EQ(m.Current()->nColumn, 5);
  m.Push(0);
  m.Pop(0);
  EXPECT_EQ(m.Current()->nColumn, 0);
  m.Push(1);
  m.Push(1);
  m.Reset();
  EXPECT_EQ(m.Depth(), 1);
  EXPECT_EQ(m.Below(), nullptr);
}

TEST(MenuCursor, SoundPlaysOncePerMovingAxis) {
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  std::string path = std::filesystem::temp_directory_path() / ("tw_cursor_" + std::to_string(getpid()) + ".wav");
  auto wav = audiotest::MakeWav({}, audiotest::Bytes(200, 0));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  SoundBuf.assign(3, DSSOUNDDATA{});
  ASSERT_TRUE(DS_CreateSound(SoundBuf.At(2), path.c_str(), 5, 0));
  uint16_t diag = kDirLeft | kDirUp, none = 0, down = kDirDown;
  // The second argument picks the axes: 1 is left and right, 3 is both. nNext moves on with each
  // start, so it counts the starts here.
  PlayCursorSound(&none, 3, 2);
  EXPECT_EQ(SoundBuf.At(2).nNext, 0);
  PlayCursorSound(&down, 1, 2);  // the other axis: no sound
  EXPECT_EQ(SoundBuf.At(2).nNext, 0);
  PlayCursorSound(&diag, 1, 2);
  EXPECT_EQ(SoundBuf.At(2).nNext, 1);
  PlayCursorSound(&diag, 3, 2);  // a diagonal on both axes starts it twice
  EXPECT_EQ(SoundBuf.At(2).nNext, 3);
  // The sound is released while its slot and the device still exist.
  DS_ReleaseSound(SoundBuf.At(2));
  SoundBuf.clear();
  DS_Release();
  std::filesystem::remove(path);
}

// An input script drives the menu: the poll, the repeat filter and the grid.
TEST(MenuCursor, InputScriptDrivesTheMenu) {
  std::string path = std::filesystem::temp_directory_path() / ("tw_menu_script_" + std::to_string(getpid()));
  std::ofstream(path) << "# down, hold it, then right\n0 down\n1\n2 down\n25 right b1\n26\n";
  std::string error;
  ASSERT_TRUE(StartInputScript(path, &error)) << error;
  SetDefaultKeyConfig(KeyConfig);
  cVector<cKeyState> states(1);
  states.At(0).Reset();
  states.At(0).SetRepeat(18, 6);
  cMenuCursor m;
  for (int frame = 0; frame < 27; ++frame) {
    PollKeyStates(states);
    // The filter has to sit between the poll and the move: the script holds down from frame 2 to
    // 24, and MoveGrid steps on each call that has the bit set. Another repeat would be due 6
    // later, on 26, but right takes over on 25.
    states.At(0).KeyRepeat();
    m.MoveGrid(&states.At(0).m_wDir, 0, 0, 100, 20, 3, 10);
  }
  StopInputScript();
  std::filesystem::remove(path);
  // Down on 0, down on 2 and its repeats on 20 (18 later); right on 25.
  EXPECT_EQ(m.Current()->nRow, 3);
  EXPECT_EQ(m.Current()->nColumn, 1);
  EXPECT_EQ(m.Current()->y, 60);
  EXPECT_FALSE(host::VirtualKeyDown(host::kVkDown));
}

}  // namespace app_menu_cursor_test
