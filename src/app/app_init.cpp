#include "app/app_init.h"

#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "host/clock.h"
#include "host/random.h"
#include "host/window.h"

// The start-up loader proper (the project's data, settings, renderer, sounds)
// grows here; until then start-up does what the shell itself needs: the
// random seed, the frame rate and fade step, and the window shown.
bool AppInit(const char* commandLine, int showCode) {
  (void)commandLine;
  (void)showCode;
  host::SeedRand(host::NowMs());
  SceneMgr.m_nFrameRate = 60;
  SceneMgr.m_nFadeStep = 10;
  if (host::Window* w = MainWindow()) w->Show();
  return true;
}
