#include "scenes/scene_base.h"


#include "app/key_state.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "draw/dd_context.h"
#include "draw/dd_fill.h"
#include "draw/dd_prepare.h"
#include "scenes/scene_factory.h"
#include "scenes/scene_draw.h"

void cMenuScene::Run() {
  cKeyState& keys = KeyStates.At(0);
  keys.KeyRepeat();
  keys.KeyTrigger(3);
  if (m_nState == -1) {
    RunSceneCode([this] { Init(); });
    // What was built ahead and not taken is not kept.
    DDDropPreparedPictures();
    DDKeepPictureMemory(SceneMgr.m_nScene);
    m_nState = 0;
  }
  if (m_nState < 0 || m_nState >= static_cast<int>(m_StateFunc.size())) return;
  (this->*m_StateFunc[static_cast<size_t>(m_nState)])();
}

void cMenuScene::GoTo(int id) {
  SceneMgr.m_nNextScene = id;
  PrepareSceneEntry(id);
  m_nSubState = 0;
  m_nState = LeaveState();
}

void cMenuScene::EnterStep() {
  if (nScreenBpp == 8) RedrawImages();
  // The fade darkens what is on the screen, so the whole picture comes first.
  DrawScreen();
  if (SceneFadeIn()) m_nState = 1;
}

bool cMenuScene::LeaveFade() {
  if (!SceneFadeOut()) return false;
  DDFillSurfacePal(&BackBuffer, 16);
  return true;
}

void cMenuScene::HandOver(int ownId) {
  MenuCursor.Reset();
  SceneMgr.m_nPrevScene = ownId;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
}
