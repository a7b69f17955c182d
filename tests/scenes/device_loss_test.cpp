// A loss of the DirectDraw display in each menu scene: the window event's
// mark makes the next frame lose the device's video memory, and the same
// frame's restore brings back the table rows, the scene's own list and the
// pictures drawn into it, before the scene draws from them again.
#include <gtest/gtest.h>

#include "app/app_init.h"
#include "app/scene_mgr.h"
#include "draw/dd_present.h"
#include "records/stage_data.h"
#include "scene_fixture.h"

namespace scenes_device_loss_test {

using scenetest::gRec;

int LoadNothing(const std::string&, int) { return 0; }

class DeviceLossTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The DirectDraw profile, full screen, with the frame hooks start-up
    // installs (the present stays the fixture's).
    DDRelease();
    DDFreeContexts();
    ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 0, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0));
    LinkAliasSurfaces();
    InstallRendererHooks(true);  // as start-up does
    gShellHooks.present = [](int) { return 1; };
    gShellHooks.paceWithGate = nullptr;
    ASSERT_TRUE(gShellHooks.restoreSurfaces && gShellHooks.loseDevice);
    SetStageFileLoader(LoadNothing);
    SystemData.m_nChallengeStages = 3;
    SystemData.m_bTitleMenuCentre = 0;  // the title's menu is text drawn into its image
  }
  static int LostSurfaces() {
    int n = 0;
    for (const DDRAWDATA* dd : DDrawList) n += dd->bSurfaceLost;
    return n;
  }
  static int DrawnIntoImages() {
    int n = 0;
    for (const scenetest::Drawn& d : gRec.drawn) n += d.onBack ? 0 : 1;
    return n;
  }
};

TEST_F(DeviceLossTest, EveryMenuSceneGetsItsSurfacesBack) {
  struct Case {
    const char* what;
    int scene;
    bool ownImage;  // the scene keeps a pre-drawn image in its list
    bool shown;     // and shows it in every frame (the world map's ranking window is hidden here)
  } cases[] = {
      {"title", kSceneTitle, true, true},
      {"world map", kSceneWorldMap, true, false},
      {"world menu", kSceneWorldMenu, false, false},
      {"stage select", kSceneStageSelect, true, true},
      {"options", kSceneOption, true, true},
  };
  for (const Case& c : cases) {
    SceneMgr.DeleteScenes();
    ReleaseSurfMenu();
    SceneMgr.m_nScene = c.scene;
    ASSERT_GT(RunUntilState(1), 0) << c.what;
    ASSERT_EQ(SurfMenu.empty(), !c.ownImage) << c.what;
    Frame();
    EXPECT_EQ(LostSurfaces(), 0) << c.what;

    MarkDeviceLost();  // what the window thread does on the window's event
    EXPECT_FALSE(DDIsDeviceLost()) << c.what << ": nothing happens off the frame thread";
    gRec.drawn.clear();
    Frame();
    EXPECT_FALSE(DDIsDeviceLost()) << c.what;
    EXPECT_EQ(LostSurfaces(), 0) << c.what;
    // The blank image comes back marked for its owner, which redraws it
    // before it shows it again.
    for (const DDSURFACEDATA& sd : SurfMenu) EXPECT_EQ(sd.bLost, c.shown ? 0 : 1) << c.what;
    EXPECT_EQ(DrawnIntoImages() > 0, c.shown) << c.what;

    // A frame after the restore does no restore work and draws no image again.
    gRec.drawn.clear();
    Frame();
    EXPECT_EQ(DrawnIntoImages(), 0) << c.what;
  }
}

}  // namespace scenes_device_loss_test
