#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "host/game_controller.h"
#include "host/input_events.h"
#include "host/input_script.h"
#include "host/key_map.h"
#include "host/virtual_keys.h"

namespace {

TEST(KeyMap, ScancodesGiveTheSystemsKeyCodes) {
  struct {
    int scancode;
    uint32_t vk;
  } rows[] = {{SDL_SCANCODE_A, 65},      {SDL_SCANCODE_Z, 90},      {SDL_SCANCODE_0, 48},   {SDL_SCANCODE_9, 57},
              {SDL_SCANCODE_LEFT, 37},   {SDL_SCANCODE_UP, 38},     {SDL_SCANCODE_RIGHT, 39},
              {SDL_SCANCODE_DOWN, 40},   {SDL_SCANCODE_SPACE, 32},  {SDL_SCANCODE_ESCAPE, 27},
              {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_DELETE, 46},
              {SDL_SCANCODE_F1, 112},    {SDL_SCANCODE_F8, 119},    {SDL_SCANCODE_LSHIFT, 160},
              {SDL_SCANCODE_RCTRL, 163}, {-1, 0},                   {100000, 0}};
  for (const auto& r : rows) EXPECT_EQ(host::ScancodeToVk(r.scancode), r.vk) << r.scancode;
}

TEST(VirtualKeys, EitherSideCountsForShiftControlAndMenu) {
  host::ReleaseAllVirtualKeys();
  EXPECT_FALSE(host::VirtualKeyDown(host::kVkShift));
  host::SetVirtualKey(host::kVkRShift, true);
  host::SetVirtualKey(host::kVkLControl, true);
  host::SetVirtualKey(host::kVkRMenu, true);
  EXPECT_TRUE(host::VirtualKeyDown(host::kVkShift));
  EXPECT_TRUE(host::VirtualKeyDown(host::kVkControl));
  EXPECT_TRUE(host::VirtualKeyDown(host::kVkMenu));
  EXPECT_FALSE(host::VirtualKeyDown(host::kVkLShift));
  host::SetVirtualKey(999, true);  // ignored
  EXPECT_FALSE(host::VirtualKeyDown(999));
  host::ReleaseAllVirtualKeys();
  EXPECT_FALSE(host::VirtualKeyDown(host::kVkShift));
}

TEST(InputScript, ParsesTimedKeyStates) {
  host::InputScript s;
  std::string error;
  ASSERT_TRUE(s.Parse("# start\n\n5 left b1 # walk\n10\n12 f3 enter escape space b8\n12 up\n", &error)) << error;
  EXPECT_EQ(s.KeysAt(0), 0u);
  EXPECT_EQ(s.KeysAt(4), 0u);
  EXPECT_EQ(s.KeysAt(5), (1u << host::kScriptLeft) | (1u << host::kScriptB1));
  EXPECT_EQ(s.KeysAt(9), (1u << host::kScriptLeft) | (1u << host::kScriptB1));
  EXPECT_EQ(s.KeysAt(10), 0u);
  EXPECT_EQ(s.KeysAt(1000000), 1u << host::kScriptUp);  // the later line of a frame wins
  const char* bad[] = {"x left\n", "5 jump\n", "5 left\n3 right\n", "-1 left\n", "99999999999999999999 up\n"};
  for (const char* text : bad) {
    EXPECT_FALSE(s.Parse(text, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos);
  }
  EXPECT_FALSE(s.LoadFile("/nonexistent/script", &error));
}

// SDL's virtual joystick stands in for a pad: hot-plug, axes shifted into
// 0..65535, buttons as a bit mask, and removal.
TEST(GameController, VirtualJoystickHotPlug) {
  ASSERT_TRUE(host::InitInput()) << SDL_GetError();
  auto pump = [] {
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) host::HandleInputEvent(e);
  };
  pump();
  host::JoyReading r;
  host::ClearScriptedJoysticks();
  EXPECT_FALSE(host::ReadJoystick(0, &r));
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 6, 1);
  ASSERT_GE(device, 0) << SDL_GetError();
  pump();
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  EXPECT_EQ(r.x, 32768u);
  EXPECT_EQ(r.buttons, 0u);

  SDL_Joystick* j = nullptr;
  for (int i = 0; i < SDL_NumJoysticks() && !j; ++i) {
    if (SDL_JoystickIsVirtual(i)) j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
  }
  ASSERT_NE(j, nullptr);
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);
  SDL_JoystickSetVirtualButton(j, 0, 1);
  SDL_JoystickSetVirtualButton(j, 2, 1);
  pump();
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 65535u);
  EXPECT_EQ(r.buttons, 0x5u);

  // A scripted reading stands in for the device until cleared.
  host::JoyReading scripted{1, 2, 3};
  host::SetScriptedJoystick(0, &scripted);
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  EXPECT_EQ(r.buttons, 3u);
  host::ClearScriptedJoysticks();

  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  pump();
  EXPECT_FALSE(host::ReadJoystick(0, &r));
  EXPECT_FALSE(host::ReadJoystick(-1, &r));
  EXPECT_FALSE(host::ReadJoystick(8, &r));
  host::QuitInput();
}

}  // namespace
