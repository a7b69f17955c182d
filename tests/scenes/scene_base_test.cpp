// The scene base frame by frame: Init, the fade-in, the fade-out and the
// hand-over, and the manager's return to the title for scenes not made yet.
#include <gtest/gtest.h>

#include <new>

#include "core/window_messages.h"
#include "draw/dd_palette.h"
#include "host/close_request.h"
#include "scene_fixture.h"

namespace scenes_scene_base_test {

using scenetest::gRec;

// A scene whose Init throws what the test asks for.
int gThrowKind = 0;
class ThrowingScene : public cMenuScene {
 public:
  ThrowingScene() { SetStates<ThrowingScene>({&ThrowingScene::Enter, &ThrowingScene::Idle, &ThrowingScene::Leave}); }
  void Init() override {
    if (gThrowKind == 1) throw "cannot start";
    if (gThrowKind == 2) throw std::bad_alloc();
  }
  void Enter() override { EnterStep(); }
  void Idle() {}
  void Leave() override {
    if (LeaveFade()) HandOver(kSceneOption);
  }
};

class SceneBaseTest : public scenetest::SceneTest {};

TEST_F(SceneBaseTest, InitThrowingStillRunsTheFirstEnterFrame) {
  for (int kind : {1, 2}) {
    gThrowKind = kind;
    gSceneFactory.create = [](int) -> cScene* { return new ThrowingScene; };
    gSceneFactory.available = nullptr;
    SceneMgr.DeleteScenes();
    gRec.fadeIns = 0;
    const int closes = host::CloseRequestCount();
    ResetExitStatus();
    SceneMgr.m_nScene = kSceneOption;
    Frame();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->m_nState, 0) << kind;
    EXPECT_EQ(gRec.fadeIns, 1) << kind;
    EXPECT_EQ(host::CloseRequestCount(), closes + 1) << kind;
    EXPECT_EQ(ExitStatus(), 1) << kind;
  }
  gThrowKind = 0;
}

TEST_F(SceneBaseTest, FadeInThenFadeOutAndHandOverFrameByFrame) {
  SceneMgr.m_nPlayMode = 5;  // the cursor starts on the options
  SceneMgr.m_nScene = kSceneTitle;
  // With step 10 the fade-in finishes on its tenth call, one a frame.
  EXPECT_EQ(RunUntilState(1), 10);
  EXPECT_EQ(gRec.fadeIns, 10);

  Frame(0, 1);
  cScene* title = Current();
  ASSERT_EQ(title->m_nState, 3);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneOption);
  const uint32_t marker = 0xFF123456u;
  const uint32_t colour16 = PalNumToRGB(16);
  ASSERT_NE(marker, colour16);
  for (int i = 1; i < 10; ++i) {
    BackBuffer.Texture()->Clear(marker);
    Frame();
    EXPECT_EQ(SceneMgr.m_nScene, kSceneTitle) << i;
    EXPECT_NE(BackBuffer.Texture()->Get(5, 5), colour16) << i;
  }
  BackBuffer.Texture()->Clear(marker);
  Frame();  // the tenth fade-out call finishes: filled, then handed over
  EXPECT_EQ(gRec.fadeOuts, 10);
  EXPECT_EQ(BackBuffer.Texture()->Get(5, 5), colour16);
  EXPECT_EQ(SceneMgr.m_nScene, kSceneOption);
  EXPECT_EQ(SceneMgr.m_nPrevScene, kSceneTitle);
  EXPECT_EQ(SceneMgr.m_pTitle, title);  // deleted by the next frame
  EXPECT_EQ(MenuCursor.Depth(), 1);
  Frame();
  EXPECT_EQ(SceneMgr.m_pTitle, nullptr);
  ASSERT_NE(SceneMgr.m_pOption, nullptr);
  EXPECT_EQ(SceneMgr.m_pOption->m_nState, 0);
  EXPECT_EQ(gRec.fadeIns, 11);  // its first Enter frame ran
}

TEST_F(SceneBaseTest, StageFileChoiceHandsOverToStagePlay) {
  scenetest::gRec.fileDialogAnswer = 1;
  SceneMgr.m_nPlayMode = 3;  // a stage file
  SceneMgr.m_nScene = kSceneTitle;
  RunUntilState(1);
  Frame(0, 1);
  EXPECT_EQ(SceneMgr.m_nNextScene, kSceneStage);
  RunUntilState(-1, 10);  // through the fade-out
  EXPECT_EQ(SceneMgr.m_nScene, kSceneStage);
  Frame();
  EXPECT_EQ(SceneMgr.m_pTitle, nullptr);
  EXPECT_NE(SceneMgr.m_pStage, nullptr);
  EXPECT_EQ(SceneMgr.m_nPlayMode, 3);
}

}  // namespace scenes_scene_base_test
