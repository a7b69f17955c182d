#include "app/key_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>

#include "app/input_script_feed.h"
#include "fixtures/byte_builder.h"
#include "host/game_controller.h"
#include "host/input_events.h"
#include "host/input_script.h"
#include "host/virtual_keys.h"
#include "scratch_dir.h"

namespace app_key_state_test {

using fixture::ByteBuilder;

// Every test starts from released keys, neutral pads and the fixed controls.
class KeyStateTest : public apptest::ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    host::ReleaseAllVirtualKeys();
    host::ClearScriptedJoysticks();
    SetDefaultKeyConfig(KeyConfig);
    k.Reset();
    k.InitButtonMap();
    k.SetRepeat(18, 6);
  }
  void TearDown() override {
    host::ReleaseAllVirtualKeys();
    host::ClearScriptedJoysticks();
    SetDefaultKeyConfig(KeyConfig);
    ScratchDirTest::TearDown();
  }
  static void Keys(std::initializer_list<uint32_t> down) {
    host::ReleaseAllVirtualKeys();
    for (uint32_t vk : down) host::SetVirtualKey(vk, true);
  }
  static void Pad(int j, uint32_t x, uint32_t y, uint32_t buttons) {
    host::JoyReading r{x, y, buttons};
    host::SetScriptedJoystick(j, &r);
  }
  int Poll() {
    return KeyConfig.m_bUse ? k.PollKeyConfig(1, 60) : k.PollJoystick(0, 3, 60);
  }
  cKeyState k;
};

TEST_F(KeyStateTest, DefaultKeyConfigBytesAndShortFiles) {
  cKeyConfig c;
  SetDefaultKeyConfig(c);
  const int codes[12] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(c.m_Bind[i].nDevice, 8);
    EXPECT_EQ(c.m_Bind[i].wCode, codes[i]);
  }
  EXPECT_EQ(c.m_nBindCount, 12);
  EXPECT_EQ(c.m_nJoyCount, 1);
  EXPECT_EQ(c.m_bUse, 0);

  EXPECT_EQ(LoadKeyConfig(kKeyConfigPath, c), 0);
  // A full file, field by field.
  ByteBuilder full;
  for (int i = 0; i < 12; ++i) full.I32(i == 4 ? 0 : 8).I16(i == 4 ? 2 : 100 + i).I16(0);
  full.I32(9).I32(2).I32(1);
  ASSERT_TRUE(full.WriteFile("user_data/KeyConfig.dat"));
  host::InvalidatePathCache();
  EXPECT_EQ(LoadKeyConfig(kKeyConfigPath, c), 1);
  EXPECT_EQ(c.m_Bind[4].nDevice, 0);
  EXPECT_EQ(c.m_Bind[4].wCode, 2);
  EXPECT_EQ(c.m_Bind[11].wCode, 111);
  EXPECT_EQ(c.m_nBindCount, 9);
  EXPECT_EQ(c.m_nJoyCount, 2);
  EXPECT_EQ(c.m_bUse, 1);
  // A short file overwrites only the bytes it has: the first binding's code, half of it.
  SetDefaultKeyConfig(c);
  ASSERT_TRUE(ByteBuilder().I32(8).Bytes({0x41}).WriteFile("user_data/KeyConfig.dat"));
  EXPECT_EQ(LoadKeyConfig(kKeyConfigPath, c), 1);
  EXPECT_EQ(c.m_Bind[0].wCode, 0x41);
  EXPECT_EQ(c.m_Bind[1].wCode, 39);
  EXPECT_EQ(c.m_nBindCount, 12);
}

TEST_F(KeyStateTest, FixedControls) {
  Keys({host::kVkRight});
  Poll();
  EXPECT_EQ(k.m_wDir, 2);
  EXPECT_EQ(k.m_nDirNum, 6);
  Keys({host::kVkLeft, host::kVkRight});
  Poll();
  EXPECT_EQ(k.m_wDir, 3);
  EXPECT_EQ(k.m_nDirNum, 5);
  EXPECT_EQ(GetDirNum(k), 4);
  Keys({host::kVkUp, host::kVkLeft, 'Z', 'F'});
  Poll();
  EXPECT_EQ(GetDirNum(k), 1);
  EXPECT_EQ(k.m_nDirNum, 1);
  EXPECT_EQ(k.m_wButton, 0x81);
  Keys({host::kVkDown, host::kVkRight});
  Poll();
  EXPECT_EQ(GetDirNum(k), 9);
}

// A tap shorter than a frame (pressed and released between two polls)
// counts in the next poll, once; held keys and auto-repeat read as before.
TEST_F(KeyStateTest, TapBetweenPollsCountsOnce) {
  auto key = [](SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    host::HandleInputEvent(e);
  };
  for (bool config : {false, true}) {
    KeyConfig.m_bUse = config ? 1 : 0;
    SCOPED_TRACE(config);
    Poll();
    key(SDL_SCANCODE_Z, true);
    key(SDL_SCANCODE_Z, false);
    Poll();
    EXPECT_EQ(k.m_wButton & 1, 1);
    Poll();
    EXPECT_EQ(k.m_wButton & 1, 0);
    // Held over several polls, then a repeat and the release before a poll.
    key(SDL_SCANCODE_RIGHT, true);
    Poll();
    Poll();
    EXPECT_EQ(k.m_wDir, 2);
    key(SDL_SCANCODE_RIGHT, true, true);
    key(SDL_SCANCODE_RIGHT, false);
    Poll();
    EXPECT_EQ(k.m_wDir, 0);
  }
}

TEST_F(KeyStateTest, JoystickAxesAndButtonsMaskTheKeyboard) {
  Pad(0, 0, 65535, 0x4);
  Keys({host::kVkUp, 'Z'});
  Poll();
  EXPECT_EQ(k.m_wDir, kDirLeft | kDirDown);  // the pad's directions win
  EXPECT_EQ(k.m_nDirNum, 7);
  EXPECT_EQ(k.m_wButton, 0x4);  // the pad's button masks Z
  Pad(0, 32768, 32768, 0);
  Poll();
  EXPECT_EQ(k.m_wDir, kDirUp);
  EXPECT_EQ(k.m_wButton, 1);

  struct {
    uint32_t x, y;
    int code, expect;
  } axes[] = {{10000, 32768, kAxisLeft, 1}, {10001, 32768, kAxisLeft, 0}, {55535, 32768, kAxisRight, 1},
              {55534, 32768, kAxisRight, 0}, {32768, 10000, kAxisUp, 1}, {32768, 55535, kAxisDown, 1},
              {0, 0, 4096, 0}};
  for (const auto& a : axes) {
    EXPECT_EQ(cKeyState::TestAxis(host::JoyReading{a.x, a.y, 0}, a.code), a.expect) << a.code;
  }
}

TEST_F(KeyStateTest, FailedJoystickIsRetriedAfter120Polls) {
  host::ClearScriptedJoysticks();
  Poll();  // no pad in slot 0
  EXPECT_EQ(k.m_bJoyOk, 0);
  EXPECT_EQ(k.m_nJoyCoolDown, 120);
  Pad(0, 0, 32768, 0);  // plugged in meanwhile
  for (int i = 0; i < 120; ++i) {
    Poll();
    ASSERT_EQ(k.m_wDir, 0) << i;
  }
  Poll();
  EXPECT_EQ(k.m_bJoyOk, 1);
  EXPECT_EQ(k.m_wDir, kDirLeft);
}

TEST_F(KeyStateTest, ConfiguredControls) {
  KeyConfig.m_bUse = 1;
  KeyConfig.m_nJoyCount = 2;
  KeyConfig.m_Bind[2] = {1, kAxisUp, 0};  // up on joystick 1's axis
  KeyConfig.m_Bind[5] = {1, 0x10, 0};     // button 2 on joystick 1's button 4
  KeyConfig.m_Bind[6] = {5, 0x1, 0};      // a joystick beyond the configured count
  EXPECT_EQ(k.PollJoystick(0, 3, 60), 0);
  Pad(0, 32768, 32768, 0);
  Pad(1, 32768, 0, 0x10);
  Pad(5, 32768, 32768, 0x1);
  Keys({host::kVkLeft, host::kVkRight, 'Z'});
  EXPECT_EQ(k.PollKeyConfig(1, 60), 1);
  EXPECT_EQ(k.m_wDir, kDirLeft | kDirUp);  // left wins over right
  EXPECT_EQ(k.m_nDirNum, 1);
  EXPECT_EQ(k.m_wButton, 0x3);

  // Counts from a damaged file are clamped: no bits past button 8, no read past 12 bindings.
  KeyConfig.m_nBindCount = 1000;
  KeyConfig.m_nJoyCount = -3;
  Keys({'X', 'F'});
  k.PollKeyConfig(1, 60);
  EXPECT_EQ(k.m_wButton, 0x80);  // F; X's binding now points at joystick 1, which is not read
  KeyConfig.m_bUse = 0;
  EXPECT_EQ(k.PollKeyConfig(1, 60), 0);
}

TEST_F(KeyStateTest, KeyRepeatPassesOnFrames0_18_24_30) {
  std::vector<int> passed;
  for (int frame = 0; frame < 31; ++frame) {
    k.m_wDir = kDirDown;
    k.m_nDirNum = 8;
    k.KeyRepeat();
    if (k.m_wDir & kDirDown) passed.push_back(frame);
    EXPECT_EQ(k.m_nDirNum, 8);
  }
  EXPECT_EQ(passed, (std::vector<int>{0, 18, 24, 30}));
  // Right joins on frame 31: only the horizontal pair restarts.
  k.m_wDir = kDirDown | kDirRight;
  k.KeyRepeat();
  EXPECT_EQ(k.m_wDir, kDirRight);
  k.m_wDir = kDirDown | kDirRight;
  k.KeyRepeat();
  EXPECT_EQ(k.m_wDir, 0);
}

TEST_F(KeyStateTest, RepeatIntervalZeroIsStoredAsOne) {
  k.SetRepeat(0, 0);
  for (int i = 0; i < 3; ++i) {
    k.m_wDir = kDirLeft;
    k.KeyRepeat();
    EXPECT_EQ(k.m_wDir, kDirLeft);
  }
}

TEST_F(KeyStateTest, KeyTrigger) {
  std::vector<uint16_t> seen;
  for (int i = 0; i < 10; ++i) {
    k.m_wButton = 1;
    k.KeyTrigger(0);
    seen.push_back(k.m_wButton);
  }
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  k.m_wButton = 0;
  k.KeyTrigger(0);
  k.m_wButton = 1;
  k.KeyTrigger(0);
  EXPECT_EQ(k.m_wButton, 1);  // pressed again: passes again
  k.m_wButton = 3;            // a second button while the first is held
  k.KeyTrigger(0);
  EXPECT_EQ(k.m_wButton, 0);
  k.m_wButton = 2;
  k.KeyTrigger(0);
  EXPECT_EQ(k.m_wButton, 0);  // masked until both are released
  k.m_wButton = 0;
  k.KeyTrigger(0);
  k.m_wButton = 6;  // two pressed on one frame: both pass
  k.KeyTrigger(0);
  EXPECT_EQ(k.m_wButton, 6);
  k.m_bTrigger = 0;
  k.m_wButton = 0x11;  // a mask leaves other buttons alone
  k.KeyTrigger(0x10);
  k.KeyTrigger(0x10);
  EXPECT_EQ(k.m_wButton, 0x01);
}

TEST_F(KeyStateTest, HistoryIsRunLength) {
  k.m_wDir = 1;
  for (int i = 0; i < 3; ++i) k.RecordHistory();
  k.m_wDir = 2;
  k.RecordHistory();
  EXPECT_EQ(k.GetHistory(0, 0), 2);
  EXPECT_EQ(k.GetHistory(0, 1), 1);
  EXPECT_EQ(k.GetHistory(0, 3), 1);
  EXPECT_EQ(k.GetHistory(0, 4), 2);  // empty entries are skipped, 32 steps come round to the newest
  // Older than the whole ring: the entry reached after 32 steps.
  for (int i = 0; i < 40; ++i) {
    k.m_wDir = static_cast<uint16_t>(i % 2 ? 4 : 8);
    k.RecordHistory();
  }
  EXPECT_EQ(k.GetHistory(0, 1000), k.GetHistory(0, 0));
  EXPECT_EQ(k.GetHistory(5, 0), 0);
  // Run lengths stop at the largest int.
  k.m_History[1][k.m_nHistoryIndex[1]] = {0, INT32_MAX};
  k.m_wButton = 0;
  k.RecordHistory();
  EXPECT_EQ(k.m_History[1][k.m_nHistoryIndex[1]].nFrames, INT32_MAX);
}

TEST_F(KeyStateTest, EventListsKeep32NewestFirst) {
  ASSERT_EQ(k.m_vDirEvents.size(), 10u);
  ASSERT_EQ(k.m_vButtonEvents.size(), 9u);
  for (int i = 0; i < 40; ++i) {
    k.m_wDir = static_cast<uint16_t>(i % 2 ? kDirLeft | kDirUp : kDirLeft);
    k.m_wButton = 0x80;
    k.RecordEvents();
  }
  const auto& left = k.m_vDirEvents.At(1);  // exact match: left alone
  ASSERT_EQ(left.size(), 32u);
  EXPECT_EQ(left.At(0).nState, 0);  // the last frame held left and up
  EXPECT_EQ(left.At(1).nState, 1);
  const auto& any = k.m_vDirEvents.At(9);  // bit test: any direction
  EXPECT_EQ(any.At(0).nState, 1);
  EXPECT_EQ(any.At(0).nFrames, 40);
  EXPECT_EQ(k.m_vButtonEvents.At(8).At(0).nState, 1);
  EXPECT_EQ(k.m_vButtonEvents.At(0).At(0).nState, 0);
  k.ResetEvents();
  EXPECT_EQ(k.m_vDirEvents.At(9).At(0).nFrames, 0);
}

TEST_F(KeyStateTest, KeyStatesHoldsExactlyOneRecord) {
  ASSERT_EQ(KeyStates.size(), 1u);
  EXPECT_EQ(KeyStates.At(0).m_vDirEvents.At(0).size(), 32u);
}

TEST_F(KeyStateTest, ScriptKeysGoThroughTheKeyConfiguration) {
  ApplyScriptKeys(1u << host::kScriptRight | 1u << (host::kScriptB1 + 1) | 1u << host::kScriptSpace);
  EXPECT_TRUE(host::VirtualKeyDown(host::kVkRight));
  EXPECT_TRUE(host::VirtualKeyDown('X'));
  EXPECT_TRUE(host::VirtualKeyDown(host::kVkSpace));
  Poll();
  EXPECT_EQ(k.m_wDir, kDirRight);
  EXPECT_EQ(k.m_wButton, 2);

  KeyConfig.m_bUse = 1;
  KeyConfig.m_Bind[1] = {8, 'L', 0};
  KeyConfig.m_Bind[4] = {0, 0x20, 0};
  KeyConfig.m_Bind[3] = {0, kAxisDown, 0};
  ApplyScriptKeys(1u << host::kScriptRight | 1u << host::kScriptB1 | 1u << host::kScriptDown);
  EXPECT_FALSE(host::VirtualKeyDown(host::kVkRight));
  EXPECT_TRUE(host::VirtualKeyDown('L'));
  Poll();
  EXPECT_EQ(k.m_wDir, kDirRight | kDirDown);
  EXPECT_EQ(k.m_wButton, 1);
}

}  // namespace app_key_state_test
