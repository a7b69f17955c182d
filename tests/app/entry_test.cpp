// The shell refuses to start when the layers above it did not install what a
// run needs.
#include <gtest/gtest.h>

#include <string>

#include "app/app_init.h"
#include "app/app_options.h"
#include "app/entry.h"
#include "app/scene_mgr.h"

namespace app_entry_test {

// Both hook tables are global, so they are saved, emptied and put back at the end.
// MissingStartHook names one gap at a time, the scene factory before the stage-file start, and
// gives null once both are set. A factory that returns null is enough, as only its presence is
// checked.
TEST(StartHooks, AMissingHookStopsTheRunBeforeAnythingStarts) {
  const SceneFactory savedFactory = gSceneFactory;
  const AppInitHooks savedInit = gAppInitHooks;
  gSceneFactory = SceneFactory();
  gAppInitHooks = AppInitHooks();
  EXPECT_EQ(std::string(MissingStartHook()), "the scene factory");
  testing::internal::CaptureStderr();
  EXPECT_EQ(AppMain(AppOptions()), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the scene factory"), std::string::npos);

  gSceneFactory.create = [](int) -> cScene* { return nullptr; };
  EXPECT_EQ(std::string(MissingStartHook()), "the stage-file start");
  gAppInitHooks.startFromStageFile = [](const std::string&, int) { return 0; };
  EXPECT_EQ(MissingStartHook(), nullptr);
  gSceneFactory = savedFactory;
  gAppInitHooks = savedInit;
}

}  // namespace app_entry_test
