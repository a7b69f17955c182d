// The window events that take the display from the game: a renderer reset
// always, a minimise only in full screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "host/window.h"

namespace host_window_events_test {

// Queues a synthetic event for the next PumpEvents. The window fields are filled in only for
// SDL_WINDOWEVENT, so the renderer resets ignore the last two arguments. A failed ASSERT here
// leaves only this helper, not the calling test.
void Push(uint32_t type, uint8_t windowEvent = 0, uint32_t windowId = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_WINDOWEVENT) {
    e.window.event = windowEvent;
    e.window.windowID = windowId;
  }
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST(WindowEvents, DisplayLostOnRendererResetAndFullScreenMinimise) {
  ASSERT_TRUE(host::InitVideo(true));
  {
    host::Window w;
    ASSERT_TRUE(w.Create(100, 100, 640, 480));
    int lost = 0;
    host::WindowEvents events;
    events.onDisplayLost = [&] { ++lost; };
    // Creating the window may already have queued events; they are drained and the count zeroed so
    // that the cases start clean.
    w.PumpEvents(events);
    lost = 0;
    const uint32_t id = SDL_GetWindowID(w.Sdl());

    struct Case {
      const char* what;
      bool fullScreen;
      uint32_t type;
      uint8_t windowEvent;
      int lost;
    } cases[] = {
        {"device reset", false, SDL_RENDER_DEVICE_RESET, 0, 1},
        {"targets reset", false, SDL_RENDER_TARGETS_RESET, 0, 1},
        {"minimised window", false, SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, 0},
        {"minimised full screen", true, SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, 1},
        {"focus lost in full screen", true, SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, 0},
    };
    for (const Case& c : cases) {
      // The mode is set for each case because the same minimise event must count 0 in a window and
      // 1 in full screen.
      w.SetFullscreen(c.fullScreen);
      w.PumpEvents(host::WindowEvents{});  // what the switch itself sends
      lost = 0;
      Push(c.type, c.windowEvent, id);
      w.PumpEvents(events);
      EXPECT_EQ(lost, c.lost) << c.what;
    }
    w.SetFullscreen(false);
  }
  // The inner block has ended, so the window is destroyed before video shuts down.
  host::QuitVideo();
}

}  // namespace host_window_events_test
