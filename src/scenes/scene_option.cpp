/*
 * Runs the options menu, whose texts and values are drawn once into a 640 x 480 image that
 * DrawScreen copies to the back buffer, with the pointers drawn on top. In StateMain, m_nSubState
 * 0 resets the cursor, 1 moves over the items and 2 edits the chosen value. Editing writes through
 * m_pValue straight into OptionData, so a step takes hold at once and cancelling has to write the
 * old value back. A changed value shows only after DrawOptionImage has run again. The music switch
 * and the saving wait for Leave.
 */
#include "scenes/scene_option.h"

#include <algorithm>

#include "core/exit_status.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "draw/palette_cycle.h"
#include "app/scene_mgr.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "audio/bgm.h"
#include "audio/dsound.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "records/option_data.h"
#include "records/system_data.h"
#include "records/user_file.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_surfaces.h"

namespace {

// Items of the options menu.
enum { kItemPalette, kItemMusic, kItemVolume, kItemRankMode, kItemRankName, kItemBack };
// The highest value of each editable item, indexed by the item enum, so both must keep the same
// order. The lowest is 0 for all four.
constexpr int kItemMax[4] = {23, 1, 10, 3};
constexpr int kImageRows[] = {kAccessory, kWindowSkin};

constexpr int kMenuX = 48;
constexpr int kMenuY = 96;
constexpr int kValueX = 208;

// Returns a reference so that the editor changes the record itself. Other item numbers also end at
// the rank mode, so call it only for items up to kItemRankMode.
int32_t& OptionField(int item) {
  switch (item) {
    case kItemPalette: return OptionData.m_nPaletteVariant;
    case kItemMusic: return OptionData.m_bMusic;
    case kItemVolume: return OptionData.m_nVolume;
    default: return OptionData.m_nRankMode;
  }
}

void Pointer(int x, int y) { DDBlt(&BackBuffer, x, y, 16, 16, &Surfaces[kAccessory], 64, 0, DDBLT_TRANS); }

}  // namespace

// Music and rank mode do nothing here: the rank mode is only stored, and the music switch is
// applied when the scene is left.
void ApplyOptionEffect(int item, int value) {
  if (item == kItemPalette) {
    SceneSetupPalette(ClampPaletteVariant(value));
  } else if (item == kItemVolume) {
    // Every copy gets the step, so a sound sounds the same whichever copy
    // plays it, and step 0 silences all of them.
    const int db = SoundVolumeTable[std::clamp(value, 0, 10)];
    for (DSSOUNDDATA& sound : SoundBuf)
      for (int copy = 0; copy < static_cast<int>(sound.vBuffers.size()); ++copy) DS_SetVolume(sound, copy, db, 0);
  }
}

void ApplyMusicSwitch() {
  // Acts only where the switch and the open state differ, so leaving the menu without a change
  // does not restart the music.
  const bool on = OptionData.m_bMusic != 0;
  if (Bgm.m_bOpen && !on) {
    Bgm.Release();
    SceneMgr.m_nMusicMemo = 0;
  } else if (!Bgm.m_bOpen && on) {
    Bgm.Release();
    Bgm.Init(1, SystemOggRows, SystemMidiRows, kSystemMusicCount);
    SceneMgr.m_nMusicMemo = 0;
  }
}

cSceneOption::cSceneOption() {
  SetStates<cSceneOption>({&cSceneOption::Enter, &cSceneOption::StateMain, &cSceneOption::Leave});
}

cSceneOption::~cSceneOption() {
  for (int row : kImageRows) DDReleaseSurface(Surfaces[row]);
  ReleaseSurfMenu();
}

void cSceneOption::AddPictureOrders(std::vector<DDPictureOrder>& orders) {
  DDAddRowOrders(orders, kImageRows, static_cast<int>(std::size(kImageRows)));
}

void cSceneOption::Init() {
  SceneMgr.RequestMusic(SystemData.m_vMusic.At(3), static_cast<uint8_t>(SystemData.m_vMusicLoop.At(3)), 3);
  if (!DDLoadSurfaces(Surfaces, kImageRows, static_cast<int>(std::size(kImageRows)))) CloseOnError();
  MenuCursor.Reset();
  const cVector<cCmd>& menu = SystemData.m_vOptionMenu;
  // Must come before DrawOptionImage, which walks this list. The count is at least 1, which also
  // keeps the clamp range in StateMain valid.
  m_nCmdNum = ShownCmds(menu, m_nCmdIndex);
  ReleaseSurfMenu();
  if (AddSurfMenu(640, 480, 0)) DrawOptionImage();
  m_nSubState = 0;
}

void cSceneOption::DrawOptionImage() {
  DDSURFACEDATA* image = MenuImage();
  if (!image) return;
  // Cleared here so that DrawScreen rebuilds a lost image once and not in each frame.
  image->bLost = 0;
  SceneWindow(kFont32, image, 1, 1, 638, 478);
  const std::string& title = SystemData.m_vTitleMenu.At(5).m_strText;
  // 16 pixels are half a character of this font: a title of 7 characters starts at 208 and ends at
  // 432.
  SceneText(kFont32, image, 320 - 16 * SjisCharCount(title.c_str()), 32, title);
  for (int i = 0; i < m_nCmdNum; ++i) {
    const int item = m_nCmdIndex[i];
    const int y = kMenuY + 16 * i;
    SceneText(kFont16, image, 64, y, SystemData.m_vOptionMenu.At(item).m_strText);
    std::string value;
    switch (item) {
      case kItemPalette: NumToStr(value, OptionData.m_nPaletteVariant, 0, 0, 0); break;
      case kItemMusic: value = OptionData.m_bMusic ? "ON" : "OFF"; break;
      case kItemVolume: NumToStr(value, OptionData.m_nVolume, 0, 0, 0); break;
      case kItemRankMode: value = SystemData.m_vRankEntryModes.At(OptionData.RankMode()); break;
      case kItemRankName: value = OptionData.m_strName; break;
      default: break;
    }
    if (!value.empty()) SceneText(kFont16, image, kValueX, y, value);
  }
}

void cSceneOption::DrawScreen() {
  DDSURFACEDATA* image = MenuImage();
  if (image && image->bLost) DrawOptionImage();
  if (image) DDBlt(&BackBuffer, 0, 0, 640, 480, image, 0, 0, 0);
  CyclePalette();
}

void cSceneOption::RequestName() {
  // Cleared before the message goes out; a later clear could wipe out a completion already
  // signalled and leave the wait hanging.
  bNameDlgDone.store(0, std::memory_order_release);
  SendMainWindow(WM_USER + 1, 0, 0);
  WaitDoneFlag(bNameDlgDone);
}

void cSceneOption::StateMain() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    *MenuCursor.Current() = cCursorState();
    // There is no return here, so the menu already takes input and draws in this same frame.
    m_nSubState = 1;
  }
  if (m_nSubState == 1) {
    MenuCursor.MoveGrid(&keys.m_wDir, kMenuX, kMenuY, 0, 16, 1, m_nCmdNum);
    PlayCursorSound(&keys.m_wDir, 2, 0);
    const cCursorState cur = *MenuCursor.Current();
    if (keys.m_wButton & 1) {
      RequestSound(1);
      m_nEditItem = m_nCmdIndex[std::clamp(cur.nRow, 0, m_nCmdNum - 1)];
      // Relies on the enum order: the items up to kItemRankMode have a value to step, while the
      // name and the way back are handled apart.
      if (m_nEditItem <= kItemRankMode) {
        m_pValue = &OptionField(m_nEditItem);
        m_nMin = 0;
        m_nMax = kItemMax[m_nEditItem];
        m_nOldValue = *m_pValue;
        MenuCursor.Push(1);
        m_nSubState = 2;
      } else if (m_nEditItem == kItemRankName) {
        RequestName();
        // The name is part of the image, so it is redrawn before the screen is shown.
        DrawOptionImage();
        DrawScreen();
        Pointer(cur.x, cur.y);
      } else {
        GoTo(kSceneTitle);
      }
      return;
    }
    if (keys.m_wButton & 2) {
      RequestSound(2);
      GoTo(kSceneTitle);
      return;
    }
    DrawScreen();
    Pointer(cur.x, cur.y);
    return;
  }
  // Editing a value: up and down step it round its range.
  if (!m_pValue) return;
  int32_t& value = *m_pValue;
  // With both directions set in one frame, the value steps up and then back down.
  for (int dir : {kDirUp, kDirDown}) {
    if (!(keys.m_wDir & dir)) continue;
    value += dir == kDirUp ? 1 : -1;
    // Wraps at both ends: a volume of 10 goes up to 11 and becomes 0, and 0 goes down to -1 and
    // becomes 10.
    if (value < m_nMin) value = m_nMax;
    else if (value > m_nMax) value = m_nMin;
    ApplyOptionEffect(m_nEditItem, value);
    DrawOptionImage();
  }
  PlayCursorSound(&keys.m_wDir, 2, 0);
  if (keys.m_wButton & 1) {
    RequestSound(1);
    MenuCursor.Pop(1);
    m_nSubState = 1;
    return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    // value refers to the option itself. Each step has already applied its effect, so the old
    // value's effect must be applied again too.
    value = m_nOldValue;
    ApplyOptionEffect(m_nEditItem, value);
    MenuCursor.Pop(1);
    m_nSubState = 1;
    DrawOptionImage();
    return;
  }
  DrawScreen();
  // The cursor beneath the pushed one still holds the menu row, which gives the height of both
  // signs. The pointer at 192 stands 16 pixels left of the value column.
  if (const cCursorState* row = MenuCursor.Below()) {
    DDBlt(&BackBuffer, row->x, row->y, 16, 16, &Surfaces[kAccessory], 80, 0, DDBLT_TRANS);
    Pointer(192, row->y);
  }
}

void cSceneOption::Leave() {
  if (!LeaveFade()) return;
  // Reached only in the frame that ends the fade, so the switch is applied and the file written
  // once per visit.
  ApplyMusicSwitch();
  // The options stay in memory for the run even when the file cannot be
  // written (the player is told).
  SaveUserFile(OptionData, kOptionPath);
  HandOver(kSceneOption);
}
