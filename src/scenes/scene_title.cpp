/*
 * Shows the title menu and save-slot list, and sets up SaveData and SceneMgr for the chosen kind
 * of game. Init builds one menu image from the items that are shown, and StateMenu maps the
 * cursor's row through m_nCmdIndex to an item number before acting on it. Continue pushes a second
 * cursor and switches to StateSlots, which either loads a slot or pops back to the menu. File
 * dialogs run on the window thread and answer through a shared done flag and result.
 * StartFromStageFile prepares a game from a single file without using the menu.
 */
#include "scenes/scene_title.h"

#include <algorithm>

#include "core/exit_status.h"
#include "app/app_init.h"
#include "app/key_state.h"
#include "core/log.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "draw/palette_cycle.h"
#include "core/path.h"
#include "app/scene_mgr.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_fill.h"
#include "draw/dd_frame.h"
#include "draw/dd_surface.h"
#include "records/save_data.h"
#include "records/save_slots.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_factory.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_surfaces.h"

namespace {

// System surface rows.
constexpr int kTitlePicture = 47;
constexpr int kGameModeStrips = 48;
constexpr int kImageRows[] = {kTitlePicture, kGameModeStrips, kAccessory, kWindowSkin};

constexpr int kSlotRowsShown = 10;

// Choices of the title menu.
enum { kNewStory, kContinue, kChallenge, kStageFile, kReplay, kOptions, kQuit };

bool ImageMenu() { return SystemData.m_bTitleMenuCentre != 0; }

void ChooseMode(int genre) {
  SceneMgr.m_nGenre = genre;
  // The mode's ranking switch is copied to SceneMgr, where the stage list and the world map test
  // it before they load a ranking file.
  SceneMgr.m_bRanking = SystemData.m_vModeFlags.At(genre).m_bRanking;
}

// The replay file dialog; the window thread reads the chosen replay.
int RequestLoadReplay() {
  // The flag is cleared before the message is sent; a flag still set by an earlier dialog would
  // end the wait at once with the old result.
  bFileDlgDone.store(0, std::memory_order_release);
  SendMainWindow(WM_USER + 3, 0, 0);
  // A wait that ends without the flag counts as no replay chosen, and the result is not read.
  if (!WaitDoneFlag(bFileDlgDone)) return 0;
  return nFileDlgResult.load(std::memory_order_acquire) != 0;
}

}  // namespace

cSceneTitle::cSceneTitle() {
  SetStates<cSceneTitle>(
      {&cSceneTitle::Enter, &cSceneTitle::StateMenu, &cSceneTitle::StateSlots, &cSceneTitle::Leave});
}

cSceneTitle::~cSceneTitle() {
  for (int row : kImageRows) DDReleaseSurface(Surfaces[row]);
  ReleaseSurfMenu();
}

void cSceneTitle::AddPictureOrders(std::vector<DDPictureOrder>& orders) {
  DDAddRowOrders(orders, kImageRows, static_cast<int>(std::size(kImageRows)));
}

std::vector<std::string> cSceneTitle::PictureFiles() {
  std::vector<DDPictureOrder> orders;
  // The names come from the same orders that AddPictureOrders gives, so the two lists cannot drift
  // apart.
  AddPictureOrders(orders);
  std::vector<std::string> files;
  for (const DDPictureOrder& order : orders) files.push_back(order.strFile);
  return files;
}

void cSceneTitle::Init() {
  SceneMgr.RequestMusic(SystemData.m_vMusic.At(0), static_cast<uint8_t>(SystemData.m_vMusicLoop.At(0)), 0);
  if (!DDLoadSurfaces(Surfaces, kImageRows, static_cast<int>(std::size(kImageRows)))) CloseOnError();
  MenuCursor.Reset();

  const cVector<cCmd>& menu = SystemData.m_vTitleMenu;
  // m_nCmdIndex holds the item number behind each shown row. Rows and items differ as soon as an
  // item is hidden, so code that acts on a row must go through this table.
  m_nCmdNum = ShownCmds(menu, m_nCmdIndex);

  // Back on the title, the cursor stands on the last choice. When that item
  // is not shown, the row of the same number is used only if it exists.
  int row = -1;
  for (int i = 0; i < m_nCmdNum; ++i)
    if (m_nCmdIndex[i] == SceneMgr.m_nPlayMode) row = i;
  if (row < 0) row = SceneMgr.m_nPlayMode >= 0 && SceneMgr.m_nPlayMode < m_nCmdNum ? SceneMgr.m_nPlayMode : 0;
  MenuCursor.Current()->nRow = row;

  // The strips start 32 pixels inside the image, after the cursor's cell, so 288 puts their centre
  // on 320. A strip 256 wide gives x 160 and covers 192 to 448.
  m_nMenuX = ImageMenu() ? 288 - Surfaces[kGameModeStrips].nWidth / 2 : kTitleMenuX;
  BuildMenuImage();
  m_nSubState = 0;
}

void cSceneTitle::BuildMenuImage() {
  ReleaseSurfMenu();
  int w;
  if (ImageMenu()) {
    w = Surfaces[kGameModeStrips].nWidth + 32;
  } else {
    int chars = 0;
    for (int i = 0; i < m_nCmdNum; ++i)
      chars = std::max(chars, SjisCharCount(SystemData.m_vTitleMenu.At(m_nCmdIndex[i]).m_strText.c_str()));
    // The width is 32 pixels for the cursor, the longest text, and 2 for the one-pixel margin
    // around the window: 6 characters give 226.
    w = 32 * chars + 34;
  }
  int h = 32 * m_nCmdNum + 2;
  // On failure the list stays empty, MenuImage returns null, and the drawing methods skip the
  // menu.
  if (!AddSurfMenu(w, h, 1)) return;
  DrawMenuImage();
}

void cSceneTitle::DrawMenuImage() {
  DDSURFACEDATA* image = MenuImage();
  if (!image) return;
  if (ImageMenu()) {
    DDFillSurfacePal(image, 0);
    const int stripW = Surfaces[kGameModeStrips].nWidth;
    // The target row counts shown items, but the source row is the item number: item 3 shown
    // second is copied from y 96 to y 32.
    for (int i = 0; i < m_nCmdNum; ++i)
      DDBlt(image, 32, 32 * i, stripW, 32, &Surfaces[kGameModeStrips], 0, 32 * m_nCmdIndex[i], 0);
  } else {
    DDDrawWindow(image, 1, 1, image->nWidth - 2, image->nHeight - 2, &Surfaces[kWindowSkin], 1, 240);
    for (int i = 0; i < m_nCmdNum; ++i)
      SceneText(kFont32, image, 32, 32 * i, SystemData.m_vTitleMenu.At(m_nCmdIndex[i]).m_strText);
  }
  image->bLost = 0;
}

void cSceneTitle::RestoreLostMenu() {
  DDSURFACEDATA* image = MenuImage();
  // A restored surface comes back blank with bLost set, and DrawMenuImage clears the mark once the
  // content is there again.
  if (image && image->bLost) DrawMenuImage();
}

void cSceneTitle::DrawScreen() {
  RestoreLostMenu();
  DDBlt(&BackBuffer, 0, 0, 640, 480, &Surfaces[kTitlePicture], 0, 0, 0);
  if (DDSURFACEDATA* image = MenuImage())
    DDBlt(&BackBuffer, m_nMenuX, kTitleMenuY, image->nWidth, image->nHeight, image, 0, 0, DDBLT_TRANS);
  CyclePalette();
}

void cSceneTitle::NewStory() {
  // The reset comes first so that the start cell, lap and lives written after it stand.
  SaveData.NewGame();
  SaveData.m_nMapX = WorldMapData.m_nStartX;
  SaveData.m_nMapY = WorldMapData.m_nStartY;
  SaveData.m_nLap = 0;
  StartLives(0);
}

void cSceneTitle::StateMenu() {
  cKeyState& keys = KeyStates.At(0);
  MenuCursor.MoveGrid(&keys.m_wDir, m_nMenuX, kTitleMenuY, 0, 32, 1, m_nCmdNum);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  // Without button 1 the frame is drawn and ends here; the branches below draw nothing themselves.
  if (!(keys.m_wButton & 1)) {
    DrawScreen();
    DDBlt(&BackBuffer, cur.x, cur.y, 32, 32, &Surfaces[kAccessory], 0, 0, DDBLT_TRANS);
    return;
  }
  RequestSound(1);
  // If item 1 is hidden, row 1 stands for item 2, so the switch works on the item number and not
  // on the row.
  const int choice = m_nCmdIndex[std::clamp(cur.nRow, 0, m_nCmdNum - 1)];
  // Init uses this to put the cursor back on the same item.
  SceneMgr.m_nPlayMode = choice;
  switch (choice) {
    case kNewStory:
      ChooseMode(0);
      NewStory();
      GoTo(kSceneWorldMap);
      break;
    case kContinue:
      ChooseMode(0);
      // The slot list gets a cursor of its own, so popping it brings the menu cursor back
      // unchanged. Substate 0 makes StateSlots set itself up on its first frame.
      MenuCursor.Push(0);
      m_nState = 2;
      m_nSubState = 0;
      break;
    case kChallenge:
      ChooseMode(1);
      // Without a loadable challenge save a fresh record is made with one entry per stage.
      // Clearing before the resize makes all entries new, and the max keeps a negative count from
      // becoming a huge size_t.
      if (!SaveData.LoadChallenge(&ProjectEnv)) {
        SaveData.NewGame();
        SaveData.m_vChallengeRecs.clear();
        SaveData.m_vChallengeRecs.resize(static_cast<size_t>(std::max(SystemData.m_nChallengeStages, 0)));
      }
      GoTo(kSceneStageSelect);
      break;
    case kStageFile:
      ChooseMode(2);
      // When nothing is chosen the state stays as it is, and the menu goes on with the next frame.
      if (RequestStageFile()) GoTo(kSceneStage);
      break;
    case kReplay:
      ChooseMode(3);
      if (RequestLoadReplay()) GoTo(kSceneStage);
      break;
    case kOptions:
      GoTo(kSceneOption);
      break;
    case kQuit:
      PostMainWindow(WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void cSceneTitle::StateSlots() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    *MenuCursor.Current() = cCursorState();
    m_nSlotTop = 0;
    m_nSubState = 1;
    // The slots are scanned once when the list opens; the frames after that use the stored result.
    ScanSaveSlots(SaveSlots);
  }
  const int slots = static_cast<int>(SaveSlots.size());
  m_nSlotRows = std::min(slots, kSlotRowsShown);
  MenuCursor.MoveList(&keys.m_wDir, 1, &m_nSlotTop, kSlotListY, 16, kSlotListX, m_nSlotRows, slots, 1);
  PlayCursorSound(&keys.m_wDir, 3, 0);
  const cCursorState& cur = *MenuCursor.Current();
  if (keys.m_wButton & 1) {
    // The row counts from the start of the whole list, not of the page, so it serves as the slot
    // number. The tests below run in order: range, then used, and only then the load, which
    // changes SaveData.
    const int slot = cur.nRow;
    // A slot that is empty, or whose file no longer loads, offers nothing.
    if (slot < 0 || slot >= slots || !SaveSlots.At(slot).m_bUsed || !SaveData.LoadStory(slot, &ProjectEnv)) {
      RequestSound(3);
      return;
    }
    RequestSound(1);
    GoTo(kSceneWorldMap);
    return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    // Dropping the list's cursor makes the menu's cursor current again before state 1, StateMenu,
    // takes over.
    MenuCursor.Pop(1);
    m_nState = 1;
    m_nSubState = 0;
    return;
  }
  DDBlt(&BackBuffer, 0, 0, 640, 480, &Surfaces[kTitlePicture], 0, 0, 0);
  CyclePalette();
  DrawSaveSlotList(&BackBuffer, kSlotListX, kSlotListY, SaveSlots, m_nSlotTop, m_nSlotRows);
  DDBlt(&BackBuffer, cur.x, cur.y, 16, 16, &Surfaces[kAccessory], 64, 0, DDBLT_TRANS);
}

void cSceneTitle::Leave() {
  if (LeaveFade()) HandOver(kSceneTitle);
}

int cSceneTitle::RequestStageFile() {
  // This uses the same flag and result as the replay dialog, so it must clear the flag before
  // sending too.
  bFileDlgDone.store(0, std::memory_order_release);
  SendMainWindow(WM_USER + 2, 0, 0);
  if (!WaitDoneFlag(bFileDlgDone)) return 0;
  return nFileDlgResult.load(std::memory_order_acquire) != 0;
}

int StartFromStageFile(const std::string& path, int bFindVersion) {
  std::string name = path;
  SaveData.NewGame();
  if (!ReadStageFile(name, bFindVersion)) return 0;
  SaveData.m_nStageNo = 1;
  SaveData.m_nPartNo = 1;
  SaveData.m_nWorldEntry = 0;
  // A test play has unlimited lives whatever the settings say. In the other branch the unlimited
  // setting is known to be off, so StartLives(2) takes the counted lives.
  if (bTestPlay.load(std::memory_order_acquire) || SystemData.m_vUnlimitedLives.At(2)) {
    SaveData.m_nLifeStart = kUnlimitedLives;
    SaveData.m_nLife = kUnlimitedLives;
  } else {
    StartLives(2);
  }
  // The path is made relative only after the read, which uses the path as it was given; SaveData
  // keeps the relative form.
  PathToRelative(name);
  SaveData.SetStageFile(name, 0, 0, 0);
  // Started from a stage file, the play scene comes next: its pictures are
  // built while the start-up finishes.
  if (SceneMgr.m_nScene != kSceneStage) PrepareSceneEntry(kSceneStage);
  return 1;
}
