/*
 * Covers the input path from key codes, held keys and timed scripts to joystick readings. Key and
 * joystick state lives in the host code and outlasts a call, so the tests clear it around their
 * checks. Scripts are parsed from text or from a FIFO, where a second thread plays the writer. The
 * joystick test feeds SDL events to the host code by hand, since a device appears or goes only
 * once its event has been handled.
 */
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/game_controller.h"
#include "host/input_events.h"
#include "host/input_script.h"
#include "host/key_map.h"
#include "host/virtual_keys.h"

namespace host_input_host_test {

TEST(KeyMap, ScancodesGiveTheSystemsKeyCodes) {
  // The codes are written as plain numbers so that the expectation does not rest on the host's own
  // constants. Scancodes out of range, -1 and 100000, give 0.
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
  // Only one side of each pair is pressed, so the general key must be derived from its sides,
  // while the left shift must stay up.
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
  // A line's keys hold until the next line's frame: left and b1 last from 5 to 9, and the bare 10
  // releases them. Comments and blank lines are skipped.
  ASSERT_TRUE(s.Parse("# start\n\n5 left b1 # walk\n10\n12 f3 enter escape space b8\n12 up\n", &error)) << error;
  EXPECT_EQ(s.KeysAt(0), 0u);
  EXPECT_EQ(s.KeysAt(4), 0u);
  EXPECT_EQ(s.KeysAt(5), (1u << host::kScriptLeft) | (1u << host::kScriptB1));
  EXPECT_EQ(s.KeysAt(9), (1u << host::kScriptLeft) | (1u << host::kScriptB1));
  EXPECT_EQ(s.KeysAt(10), 0u);
  EXPECT_EQ(s.KeysAt(1000000), 1u << host::kScriptUp);  // the later line of a frame wins
  // In turn: no frame number, an unknown key, a frame lower than the one before, a negative frame
  // and a number too large to hold.
  const char* bad[] = {"x left\n", "5 jump\n", "5 left\n3 right\n", "-1 left\n", "99999999999999999999 up\n"};
  for (const char* text : bad) {
    EXPECT_FALSE(s.Parse(text, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos);
  }
  EXPECT_FALSE(s.LoadFile("/nonexistent/script", &error));
}

// A FIFO given as the script: the load tells that it waits only when no
// writer has the FIFO open, and reads what the writer writes until its end.
TEST(InputScript, AFifoIsWaitedForOnlyWithoutAWriter) {
  char folder[] = "/tmp/tw-input-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/script";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = "0 left\n7 b1\n";
  // A short write counts as a failure; the script's 12 bytes fit into an empty pipe at once.
  auto writeAll = [&script](int fd) { return ::write(fd, script.data(), script.size()) == ssize_t(script.size()); };
  // Only against a hang of the test itself when the load goes wrong.
  const auto guard = [start = std::chrono::steady_clock::now()] {
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(60);
  };
  for (const bool writerFirst : {true, false}) {
    SCOPED_TRACE(writerFirst ? "a writer is there" : "the writer comes later");
    std::atomic<int> told{0};
    std::thread writer;
    if (writerFirst) {
      // Open for reading and writing, which never waits: a writer is there
      // before the load, with the script written; it goes once the load
      // has taken the bytes.
      const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(writeAll(fd));
      writer = std::thread([fd, &guard] {
        // FIONREAD gives the bytes still unread. Closing before they are taken could discard them,
        // as a FIFO keeps no data once nobody has it open; closing afterwards gives the reader its
        // end of file.
        int waiting = 1;
        while (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 && guard())
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
      });
    } else {
      // Holding back until the callback has run ensures that the load finds no writer. The
      // blocking open then waits until the load's reading end is there.
      writer = std::thread([&] {
        while (told.load() == 0 && guard()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        writeAll(fd);
        ::close(fd);
      });
    }
    host::InputScript s;
    std::string error;
    EXPECT_TRUE(s.LoadFile(fifo, &error, [&told] { ++told; })) << error;
    // The join also ensures that this pass's descriptor is closed, or the next load would find a
    // writer still there.
    writer.join();
    EXPECT_EQ(told.load(), writerFirst ? 0 : 1);
    EXPECT_EQ(s.KeysAt(3), 1u << host::kScriptLeft);
    EXPECT_EQ(s.KeysAt(7), 1u << host::kScriptB1);
  }
  std::filesystem::remove_all(folder);
}

// SDL's virtual joystick stands in for a pad: hot-plug, axes shifted into
// 0..65535, buttons as a bit mask, and removal.
TEST(GameController, VirtualJoystickHotPlug) {
  ASSERT_TRUE(host::InitInput()) << SDL_GetError();
  // The update picks up device changes and new virtual states; the loop then hands every queued
  // event to the host code. Without a pump, a change made below would not show in the next
  // reading.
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
  // Two axes, six buttons and one hat.
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 6, 1);
  ASSERT_GE(device, 0) << SDL_GetError();
  pump();
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  // A centred axis is 0 in SDL and 32768 after the shift.
  EXPECT_EQ(r.x, 32768u);
  EXPECT_EQ(r.buttons, 0u);

  // SDL finds a joystick by instance ID only if it is already open. The test never opens it, so a
  // non-null result also shows that the device was opened while the added event was handled.
  SDL_Joystick* j = nullptr;
  for (int i = 0; i < SDL_NumJoysticks() && !j; ++i) {
    if (SDL_JoystickIsVirtual(i)) j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
  }
  ASSERT_NE(j, nullptr);
  // The two ends of the signed range: -32768 + 32768 = 0 and 32767 + 32768 = 65535.
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);
  SDL_JoystickSetVirtualButton(j, 0, 1);
  SDL_JoystickSetVirtualButton(j, 2, 1);
  pump();
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  EXPECT_EQ(r.x, 0u);
  EXPECT_EQ(r.y, 65535u);
  // Buttons 0 and 2 give 1 + 4 = 5.
  EXPECT_EQ(r.buttons, 0x5u);

  // A scripted reading stands in for the device until cleared.
  host::JoyReading scripted{1, 2, 3};
  host::SetScriptedJoystick(0, &scripted);
  ASSERT_TRUE(host::ReadJoystick(0, &r));
  EXPECT_EQ(r.buttons, 3u);
  host::ClearScriptedJoysticks();

  // The reading must fail once the removal has been pumped, and the indices -1 and 8 are refused
  // as well.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  pump();
  EXPECT_FALSE(host::ReadJoystick(0, &r));
  EXPECT_FALSE(host::ReadJoystick(-1, &r));
  EXPECT_FALSE(host::ReadJoystick(8, &r));
  host::QuitInput();
}

}  // namespace host_input_host_test
