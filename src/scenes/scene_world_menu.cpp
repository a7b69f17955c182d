/*
 * Runs the world menu as a table of states, with m_nState picking the function to run. Enter fades
 * the menu in, StateMenu turns the chosen command into a state, and Leave fades out and hands over
 * to the next scene. A choice that asks something starts with m_nSubState at 0, sets itself up on
 * that frame and works on a cursor level of its own, which FinishChoice takes away again.
 */
#include "scenes/scene_world_menu.h"

#include <algorithm>

#include "core/exit_status.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "draw/palette_cycle.h"
#include "app/scene_mgr.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_fill.h"
#include "draw/dd_frame.h"
#include "records/save_data.h"
#include "records/save_slots.h"
#include "records/system_data.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_surfaces.h"

namespace {

constexpr int kSymbols = 50;
// One list serves the loading, the picture orders and the release in the destructor, so a picture
// added here is also freed.
constexpr int kImageRows[] = {kWindowSkin, kSymbols, kAccessory};

constexpr int kMenuX = 264;
constexpr int kMenuY = 192;
constexpr int kTotalY = 260;
constexpr int kSlotListX = 152;
constexpr int kSlotListY = 160;
constexpr int kSaveConfirmY = 400;
constexpr int kAutoSaveY = 224;
constexpr int kNoSlotY = 232;
constexpr int kToTitleY = 224;
constexpr int kSlotRowsShown = 10;
constexpr int kBackground = 16;

// These values are positions in the constructor's SetStates list, where 0 is Enter. The four from
// kStateSave on must also keep the order of the commands in SystemData.m_vWorldMenu, because
// StateMenu adds the command's index to kStateSave.
enum { kStateMenu = 1, kStateSave, kStateAutoSave, kStateBack, kStateToTitle };

// Game texts of the choices.
constexpr int kTextTotal = 4;
constexpr int kTextSave = 12;      // 12-13
constexpr int kTextAutoSave = 14;  // 14-15
constexpr int kTextNoSlot = 16;
constexpr int kTextToTitle = 17;  // 17-18

bool ValidSlot(int slot) { return slot >= 0 && slot < kSaveSlots; }

void Clear() { DDFillSurfacePal(&BackBuffer, kBackground); }

}  // namespace

cSceneWorldMenu::cSceneWorldMenu() {
  SetStates<cSceneWorldMenu>({&cSceneWorldMenu::Enter, &cSceneWorldMenu::StateMenu, &cSceneWorldMenu::StateSave,
                              &cSceneWorldMenu::StateAutoSave, &cSceneWorldMenu::StateBack,
                              &cSceneWorldMenu::StateToTitle, &cSceneWorldMenu::Leave});
  m_nSubState = 0;
}

cSceneWorldMenu::~cSceneWorldMenu() {
  for (int row : kImageRows) DDReleaseSurface(Surfaces[row]);
}

void cSceneWorldMenu::AddPictureOrders(std::vector<DDPictureOrder>& orders) {
  DDAddRowOrders(orders, kImageRows, static_cast<int>(std::size(kImageRows)));
}

void cSceneWorldMenu::Init() {
  // The world map's music slot: the map's music goes on.
  SceneMgr.RequestMusic(SystemData.m_vMusic.At(1), static_cast<uint8_t>(SystemData.m_vMusicLoop.At(1)), 1);
  if (!DDLoadSurfaces(Surfaces, kImageRows, static_cast<int>(std::size(kImageRows)))) CloseOnError();
  const cVector<cCmd>& menu = SystemData.m_vWorldMenu;
  // m_nCmdIndex gives the command behind each shown row. The two differ once a command is left
  // out: with command 1 hidden, row 1 stands for command 2.
  m_nCmdNum = ShownCmds(menu, m_nCmdIndex);
  MenuCursor.Reset();
}

void cSceneWorldMenu::Pointer(int x, int y) {
  DDBlt(&BackBuffer, x, y, 16, 16, &Surfaces[kAccessory], 64, 0, DDBLT_TRANS);
}

void cSceneWorldMenu::DrawMenu() {
  Clear();
  int chars = 0;
  for (int i = 0; i < m_nCmdNum; ++i)
    chars = std::max(chars, SjisCharCount(SystemData.m_vWorldMenu.At(m_nCmdIndex[i]).m_strText.c_str()));
  // The widest text sets the width, counted in Shift-JIS characters of 16 pixels, with one more
  // cell for the pointer at the left. Three rows whose longest text has 5 characters make a window
  // of 96 by 48.
  DDDrawWindow(&BackBuffer, kMenuX, kMenuY, 16 * (chars + 1), 16 * m_nCmdNum, &Surfaces[kWindowSkin], 1, 240);
  for (int i = 0; i < m_nCmdNum; ++i)
    SceneText(kFont16, &BackBuffer, kMenuX + 16, kMenuY + 16 * i,
              SystemData.m_vWorldMenu.At(m_nCmdIndex[i]).m_strText);
  const int total = SaveData.m_nResultTotal;
  if (SystemData.m_bStoryShowTotal && total > 0) {
    const std::string& label = GameText(kTextTotal);
    const std::string text = StrF("%s%d", label.c_str(), total);
    // Digits count 16 pixels each, like the label's characters. A label of 6 characters and a
    // total of 120 give 16 * 9 = 144, so x is 320 - 72 = 248.
    const int w = 16 * (SjisCharCount(label.c_str()) + static_cast<int>(StrF("%d", total).size()));
    const int x = 320 - w / 2;
    SceneWindow(kFont16, &BackBuffer, x, kTotalY, w, 16);
    SceneText(kFont16, &BackBuffer, x, kTotalY, text);
  }
  CyclePalette();
}

void cSceneWorldMenu::Enter() {
  DrawMenu();
  Pointer(kMenuX, kMenuY);
  if (SceneFadeIn()) m_nState = kStateMenu;
}

// Every choice window closes the same way: the menu's cursor comes back.
void cSceneWorldMenu::FinishChoice() {
  // Matches the Push in StateMenu. The save question has a second level above this one and pops it
  // itself.
  MenuCursor.Pop(1);
  m_nSubState = 0;
  m_nState = kStateMenu;
}

void cSceneWorldMenu::StateMenu() {
  cKeyState& keys = KeyStates.At(0);
  MenuCursor.MoveGrid(&keys.m_wDir, kMenuX, kMenuY, 0, 16, 1, m_nCmdNum);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  if (keys.m_wButton & 1) {
    RequestSound(1);
    // A row becomes a state by way of its command: command 0 gives 0 + 2, kStateSave, and command
    // 3 gives 5, kStateToTitle.
    m_nState = m_nCmdIndex[std::clamp(cur.nRow, 0, m_nCmdNum - 1)] + kStateSave;
    m_nSubState = 0;
    // The new level leaves the menu's own row underneath, so the pointer returns to the same
    // command after the choice.
    MenuCursor.Push(0);
    return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    m_nState = kStateBack;
    return;
  }
  DrawMenu();
  Pointer(cur.x, cur.y);
}

// Works in three steps: 0 reads the slots and falls through to 1, the slot list, in the same
// frame; 2 asks whether to save to the chosen slot.
void cSceneWorldMenu::StateSave() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    *MenuCursor.Current() = cCursorState();
    MenuCursor.Current()->nRow = SaveData.m_nSlot;
    m_nSubState = 1;
    ScanSaveSlots(SaveSlots);
    m_nSlotRows = std::min(static_cast<int>(SaveSlots.size()), kSlotRowsShown);
    // The list starts out with the story's own slot at the top. Cursor rows here are slot numbers,
    // not positions on the screen, so the row is later used as the slot unchanged.
    m_nSlotTop = SaveData.m_nSlot;
  }
  const int slots = static_cast<int>(SaveSlots.size());
  if (m_nSubState == 1) {
    MenuCursor.MoveList(&keys.m_wDir, 1, &m_nSlotTop, kSlotListY, 16, kSlotListX, m_nSlotRows, slots, 1);
    PlayCursorSound(&keys.m_wDir, 3, 0);
    if (keys.m_wButton & 1) {
      RequestSound(1);
      MenuCursor.Push(0);
      m_nSubState = 2;
      // Row 1 is the answer that saves nothing, so pressing button 1 twice by accident leaves the
      // slot's file alone.
      MenuCursor.Current()->nRow = 1;
      return;
    }
    if (keys.m_wButton & 2) {
      RequestSound(2);
      FinishChoice();
      return;
    }
    Clear();
    DrawSaveSlotList(&BackBuffer, kSlotListX, kSlotListY, SaveSlots, m_nSlotTop, m_nSlotRows);
    const cCursorState& cur = *MenuCursor.Current();
    Pointer(cur.x, cur.y);
    return;
  }

  const int x = CenterTextX(320, kTextSave, 2, 1);
  MenuCursor.MoveGrid(&keys.m_wDir, x, kSaveConfirmY, 0, 16, 1, 2);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  const cCursorState& list = *MenuCursor.Below();
  if ((keys.m_wButton & 1) && cur.nRow == 0) {
    // The file holds the slot it was saved to; a failed write keeps the old
    // slot and says so with the refusal sound.
    const int chosen = list.nRow;
    const int old = SaveData.m_nSlot;
    SaveData.m_nSlot = chosen;
    if (ValidSlot(chosen) && SaveData.SaveStory(chosen)) {
      RequestSound(5);
    } else {
      SaveData.m_nSlot = old;
      RequestSound(3);
    }
  } else if (keys.m_wButton & 1) {
    RequestSound(1);
  } else if (keys.m_wButton & 2) {
    RequestSound(2);
  } else {
    Clear();
    DrawSaveSlotList(&BackBuffer, kSlotListX, kSlotListY, SaveSlots, m_nSlotTop, m_nSlotRows);
    DrawTextLines(&BackBuffer, x, kSaveConfirmY, kTextSave, 2, 1);
    DDBlt(&BackBuffer, list.x, list.y, 16, 16, &Surfaces[kAccessory], 80, 0, DDBLT_TRANS);
    Pointer(cur.x, cur.y);
    return;
  }
  // Saved, failed or declined, the answer leads back to the slot list, and button 2 there closes
  // the choice.
  MenuCursor.Pop(1);
  m_nSubState = 1;
}

void cSceneWorldMenu::StateAutoSave() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    *MenuCursor.Current() = cCursorState();
    MenuCursor.Current()->nRow = SaveData.m_bAutoSave ? 0 : 1;
    // Switching on saves at once: a game never saved has no slot for it.
    m_nSubState = ValidSlot(SaveData.m_nSlot) ? 1 : 2;
  }
  if (m_nSubState == 2) {
    const int x = CenterTextX(320, kTextNoSlot, 1, 0);
    if (keys.m_wButton & 3) {
      RequestSound((keys.m_wButton & 1) ? 1 : 2);
      FinishChoice();
      return;
    }
    Clear();
    DrawTextLines(&BackBuffer, x, kNoSlotY, kTextNoSlot, 1, 0);
    return;
  }
  // Only sub-state 1 gets here, which means the slot was valid when the choice opened, so
  // SaveStory below can use it without another test.
  const int x = CenterTextX(320, kTextAutoSave, 2, 1);
  MenuCursor.MoveGrid(&keys.m_wDir, x, kAutoSaveY, 0, 16, 1, 2);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  if (keys.m_wButton & 1) {
    RequestSound(1);
    if (cur.nRow == 0) {
      // The slot's file keeps the switch on.
      SaveData.m_bAutoSave = 1;
      SaveData.SaveStory(SaveData.m_nSlot);
    } else {
      SaveData.m_bAutoSave = 0;
    }
    FinishChoice();
    return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    FinishChoice();
    return;
  }
  Clear();
  DrawTextLines(&BackBuffer, x, kAutoSaveY, kTextAutoSave, 2, 1);
  Pointer(cur.x, cur.y);
}

void cSceneWorldMenu::StateBack() { GoTo(kSceneWorldMap); }

void cSceneWorldMenu::StateToTitle() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    *MenuCursor.Current() = cCursorState();
    MenuCursor.Current()->nRow = 1;
    m_nSubState = 1;
  }
  const int x = CenterTextX(320, kTextToTitle, 2, 1);
  MenuCursor.MoveGrid(&keys.m_wDir, x, kToTitleY, 0, 16, 1, 2);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  // This test has to come before the next one, which takes button 1 on any row and would treat a
  // yes as a no.
  if ((keys.m_wButton & 1) && cur.nRow == 0) {
    RequestSound(1);
    GoTo(kSceneTitle);
    return;
  }
  if (keys.m_wButton & 3) {
    RequestSound((keys.m_wButton & 1) ? 1 : 2);
    FinishChoice();
    return;
  }
  Clear();
  DrawTextLines(&BackBuffer, x, kToTitleY, kTextToTitle, 2, 1);
  Pointer(cur.x, cur.y);
}

void cSceneWorldMenu::Leave() {
  // Runs again each frame until the fade is done. Only then does m_nScene change, so the menu
  // stays the current scene during the fade.
  if (!LeaveFade()) return;
  // The menu cursor stays as it is; a kept menu starts over with Init.
  SceneMgr.m_nPrevScene = kSceneWorldMenu;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
  m_nState = -1;
}
