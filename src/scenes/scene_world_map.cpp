/*
 * Runs the world map: the cursor stays fixed on the screen while the map scrolls under it, and
 * worlds are entered from its cells. LookAtCursor derives m_pPoint and m_pWorld from the cursor,
 * so it must follow each change of the cell. StateControl moves, prepares the world found and
 * switches to StateConfirm, which loads the stage and either starts it or steps back. The map is
 * drawn into its own surface, redone when the view changes or the surface is lost, and copied to
 * the back buffer per frame. SaveData carries the position, direction and stage between scenes.
 */
#include "scenes/scene_world_map.h"

#include <algorithm>
#include <cstdlib>

#include "core/exit_status.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_batch_scope.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_fill.h"
#include "records/ranking_data.h"
#include "scenes/ranking_view.h"
#include "records/save_data.h"
#include "records/save_slots.h"
#include "records/system_data.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_surfaces.h"
#include "ja_text.h"

namespace {

// System surface rows.
constexpr int kChips = 52;
constexpr int kWorldIcons = 53;
constexpr int kBackground = 54;
constexpr int kMapImage = 67;
constexpr int kImageRows[] = {kBackground, kChips, kWorldIcons, kAccessory, kWindowSkin, kMapImage};

constexpr int kCursorX = 288;
constexpr int kCursorY = 224;
// The cursor cell sits this many cells from the view's top-left corner.
constexpr int kViewOffsetX = 9;
// These offsets are the cursor's pixel position in cells: 288 / 32 = 9 and 224 / 32 = 7. Change
// them together with kCursorX and kCursorY, or the cursor is drawn over a cell other than the one
// it acts on.
constexpr int kViewOffsetY = 7;
constexpr int kConfirmY = 260;
constexpr int kRankWindowX = 367;
constexpr int kRankWindowY = 64;
constexpr int kRankWindowW = 272;
constexpr int kRankWindowH = 352;
constexpr int kInfoX = 304;  // world name and result are centred on it

constexpr int kStoryMode = 0;
constexpr int kBlinkHalf = 40;

enum { kFaceDown, kFaceUp, kFaceLeft, kFaceRight };

// Decimal digits of n (its size, without the sign), 1 to 10.
int Digits(int n) {
  // The value is widened first because the size of the smallest int does not fit in an int. -120
  // gives 3 digits, and 0 gives 1.
  long long v = std::llabs(static_cast<long long>(n));
  int d = 1;
  while (v >= 10 && d < 10) {
    v /= 10;
    ++d;
  }
  return d;
}

bool StoryRanking() { return SystemData.m_vModeFlags.At(kStoryMode).m_bRanking != 0; }

bool SameCursor(const cCursorState& a, const cCursorState& b) {
  return a.nColumn == b.nColumn && a.nRow == b.nRow && a.x == b.x && a.y == b.y;
}

// The chip of a cell; null for a map without chips (a new project's map).
const cWorldChip* ChipAt(int x, int y) {
  const cWorldMapData& map = WorldMapData;
  if (map.m_nWidth <= 0 || map.m_nHeight <= 0) return nullptr;
  // WorldCellIndex pulls the cell inside the map, so a position off the edge yields the chip of a
  // border cell; callers that want nothing there must test the range themselves.
  const int chip = map.m_vCell.At(WorldCellIndex(x, y));
  if (chip < 0 || chip >= static_cast<int>(map.m_vChip.size())) return nullptr;
  return &map.m_vChip.At(chip);
}

}  // namespace

// Cells lie row by row with a row length that is a power of two: with a shift of 5, cell (3, 2) is
// 3 + 64 = 67. Positions outside the map are moved to the nearest border cell, and a negative row
// counts as row 0.
int WorldCellIndex(int x, int y) {
  const cWorldMapData& map = WorldMapData;
  x = std::clamp(x, 0, std::max(map.m_nWidth - 1, 0));
  if (y < 0) return x;
  y = std::min(y, map.m_nHeight - 1);
  return x + (y << map.m_nPitch_Shift);
}

// Kinds 6 and 7 ask whether v is a multiple of k, ignoring signs: v -6 and k 3 satisfy kind 6. For
// k 0 the division is skipped, kind 6 holds and kind 7 does not, so the two stay opposites. An
// unknown kind never holds.
bool WorldCompare(int v, int k, int kind) {
  const long long av = std::llabs(static_cast<long long>(v));
  switch (kind) {
    case 0: return v == k;
    case 1: return v != k;
    case 2: return v >= k;
    case 3: return v <= k;
    case 4: return v > k;
    case 5: return v < k;
    case 6: return k == 0 || av % std::llabs(static_cast<long long>(k)) == 0;
    case 7: return k != 0 && av % std::llabs(static_cast<long long>(k)) != 0;
    default: return false;
  }
}

// The first entry of the point that meets its conditions wins, so the order of the entries
// matters. A flag number of 0 or less, or a variable number of 0, means that condition is not set.
cWorldEntry* cSceneWorldMap::GetVisibleWorld(const cWorldPoint* point) {
  if (!point) return nullptr;
  for (const cWorldEntry& e : point->m_vEntry) {
    if (e.m_nNeedFlag > 0 && !SaveData.m_vStageFlags.At(e.m_nNeedFlag)) continue;
    if (e.m_nCondVar != 0 && !WorldCompare(SaveData.m_vVars.At(e.m_nCondVar), e.m_nCondValue, e.m_nCondCompare))
      continue;
    if (SaveData.m_nResultTotal < e.m_nNeedTotal) continue;
    // The result points into the map's own entry list; StartWorld relies on that when it asks for
    // the entry's number.
    return const_cast<cWorldEntry*>(&e);
  }
  return nullptr;
}

int cSceneWorldMap::IsCleared(const cWorldEntry* world) {
  if (!world) return 0;
  return SaveData.m_vStageFlags.At(world->m_nStageNo) != 0;
}

// A world marked passable lets the cursor through even when uncleared; any other must be cleared
// first. No world at all gives 0, so callers test for one beforehand.
int cSceneWorldMap::CanPass(const cWorldEntry* world) {
  if (!world) return 0;
  if (world->m_bPassable) return 1;
  return IsCleared(world);
}

cSceneWorldMap::cSceneWorldMap() {
  SetStates<cSceneWorldMap>({&cSceneWorldMap::Enter, &cSceneWorldMap::StateControl, &cSceneWorldMap::StateConfirm,
                             &cSceneWorldMap::Leave});
}

cSceneWorldMap::~cSceneWorldMap() {
  for (int row : kImageRows) DDReleaseSurface(Surfaces[row]);
  ReleaseSurfMenu();
}

bool cSceneWorldMap::EnterableWorld() const { return m_pWorld && m_pWorld->m_nEntryKind == WORLD_ENTRY_WORLD; }

void cSceneWorldMap::LookAtCursor() {
  const cCursorState& cur = *MenuCursor.Current();
  // Both pointers are replaced together, and either can be null; EnterableWorld covers the null
  // case for its callers.
  m_pPoint = WorldMapData.GetPoint(cur.nColumn, cur.nRow);
  m_pWorld = GetVisibleWorld(m_pPoint);
}

void cSceneWorldMap::AddPictureOrders(std::vector<DDPictureOrder>& orders) {
  // The background row names the map's own picture (Init sets it the same).
  SurfaceDefs[kBackground].strFile = WorldMapData.m_strBackImage;
  DDAddRowOrders(orders, kImageRows, static_cast<int>(std::size(kImageRows)));
}

void cSceneWorldMap::Init() {
  SceneMgr.RequestMusic(SystemData.m_vMusic.At(1), static_cast<uint8_t>(SystemData.m_vMusicLoop.At(1)), 1);
  SurfaceDefs[kBackground].strFile = WorldMapData.m_strBackImage;
  if (!DDLoadSurfaces(Surfaces, kImageRows, static_cast<int>(std::size(kImageRows)))) CloseOnError();

  MenuCursor.Reset();
  // The total must be up to date before LookAtCursor, because GetVisibleWorld compares it with
  // what an entry needs.
  SaveData.RecalcResultTotal();
  cCursorState& cur = *MenuCursor.Current();
  cur.nColumn = SaveData.m_nMapX;
  cur.nRow = SaveData.m_nMapY;
  cur.x = kCursorX;
  cur.y = kCursorY;
  // The view may start outside the map: column 12 gives a left edge of 3, column 2 gives -7.
  m_nViewX = cur.nColumn - kViewOffsetX;
  m_nViewY = cur.nRow - kViewOffsetY;
  m_nDir = SaveData.m_nWorldFlag1;

  LookAtCursor();
  m_PrevCursor = cur;

  ReleaseSurfMenu();
  // The ranking image has to exist before PrepareWorld, which draws into it.
  if (AddSurfMenu(kRankWindowW, kRankWindowH, 0)) DrawRankingWindow();
  if (EnterableWorld()) PrepareWorld();

  // Back from a stage: the progress goes to its slot at once. A game never
  // saved has no slot to go to.
  if (SaveData.m_bAutoSave && SceneMgr.m_nPrevScene == kSceneStage && SaveData.m_nSlot >= 0 &&
      SaveData.m_nSlot < kSaveSlots)
    SaveData.SaveStory(SaveData.m_nSlot);

  DrawMapImage();
  m_nSubState = 0;
}

void cSceneWorldMap::PrepareWorld() {
  const cWorldEntry& w = *m_pWorld;
  // SetStageFile comes first, because the result and ranking lookups below take the stage from
  // SaveData.
  SaveData.SetStageFile(w.m_strStageFile, w.m_bCourse, w.m_nCourseA, w.m_nCourseB);
  m_nResult = SaveData.GetStageResult(SaveData.m_strStageBase);
  if (SceneMgr.m_bRanking) {
    RankingData.LoadFile(SceneMgr.m_nGenre, SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA,
                         SaveData.m_nCourseB);
    SaveData.StepRankingKind(SceneMgr.m_nGenre, 0);
    DrawRankingWindow();
  }
}

// The stage must already be loaded by LoadEntryStage, since the name stored here is that of the
// file read last.
void cSceneWorldMap::StartWorld() {
  cWorldEntry& w = *m_pWorld;
  SaveData.SetStageFile(LoadedStageName(), w.m_bCourse, w.m_nCourseA, w.m_nCourseB);
  // The world's number (its cleared flag), its first part, and where the
  // entry is on the map, which stage end reads back.
  SaveData.m_nStageNo = w.m_nStageNo;
  SaveData.m_nPartNo = 1;
  SaveData.m_nWorldEntry = WorldMapData.EntryNumber(&w);
  // With lives kept, the life in play is added back to the spare ones: m_nLife 2 gives a start of
  // 3. The unlimited value is a marker and must not be counted up.
  if (SystemData.m_bStoryKeepLives)
    SaveData.m_nLifeStart =
        SystemData.m_vUnlimitedLives.At(kStoryMode) ? kUnlimitedLives : SaveData.m_nLife + 1;
  else
    SaveData.m_nLifeStart = SystemData.m_vInitLives.At(kStoryMode);
}

void cSceneWorldMap::SavePosition() {
  const cCursorState& cur = *MenuCursor.Current();
  // Cursor moves do not touch the saved cell, so this must run before leaving for another scene;
  // Init reads the cell back.
  SaveData.m_nMapX = cur.nColumn;
  SaveData.m_nMapY = cur.nRow;
}

void cSceneWorldMap::SetView() {
  const cCursorState& cur = *MenuCursor.Current();
  m_nViewX = cur.nColumn - kViewOffsetX;
  m_nViewY = cur.nRow - kViewOffsetY;
  // Turning or being stopped at the map's edge leaves the view as it was, and the costly redraw is
  // skipped.
  if (m_nViewX != m_nDrawnViewX || m_nViewY != m_nDrawnViewY) DrawMapImage();
}

// ------------------------------------------------------------------ drawing

void cSceneWorldMap::DrawMapImage() {
  DDSURFACEDATA* image = &Surfaces[kMapImage];
  // The view is noted here so that SetView can tell whether this image still fits.
  m_nDrawnViewX = m_nViewX;
  m_nDrawnViewY = m_nViewY;
  const cWorldMapData& map = WorldMapData;
  DDFillRectPal(image, 0, 0, 640, 480, static_cast<uint32_t>(map.m_nBackColor));
  // A negative view moves the target and a positive one the source: view column -3 draws the
  // picture from x 96, view column 4 reads it from x 128.
  if (map.m_bBackImage)
    DDBlt(image, std::max(0, -m_nViewX) * 32, std::max(0, -m_nViewY) * 32, 640, 480, &Surfaces[kBackground],
          std::max(0, m_nViewX) * 32, std::max(0, m_nViewY) * 32, 0);
  DDInBatch([&] {
    for (int i = 0; i < 15; ++i) {
      for (int j = 0; j < 20; ++j) {
        const int gx = m_nViewX + j;
        const int gy = m_nViewY + i;
        // ChipAt would answer with a border chip for these cells, so they are skipped and keep the
        // background.
        if (gx < 0 || gy < 0 || gx >= map.m_nWidth || gy >= map.m_nHeight) continue;
        const cWorldChip* chip = ChipAt(gx, gy);
        if (!chip) continue;
        // The chip sheet is 5 pictures wide: picture 13 is column 3 of row 2, at x 96 and y 64.
        const int n = chip->m_nPicture;
        DDBlt(image, 32 * j, 32 * i, 32, 32, &Surfaces[kChips], (n % 5) * 32, (n / 5) * 32, DDBLT_TRANS);
      }
    }
  });
  DDInBatch([&] {
    for (const cWorldPoint& p : map.m_vPoint) {
      // The icons are drawn after the chips so that they lie on top. A point whose entries all
      // fail their conditions shows none.
      const cWorldEntry* w = GetVisibleWorld(&p);
      if (!w) continue;
      DDBlt(image, (p.m_nX - m_nViewX) * 32, (p.m_nY - m_nViewY) * 32, 32, 32, &Surfaces[kWorldIcons],
            IsCleared(w) ? 32 : 0, w->m_nIcon * 32, DDBLT_TRANS);
    }
  });
  image->bLost = 0;
}

void cSceneWorldMap::DrawRankingWindow() {
  DDSURFACEDATA* image = MenuImage();
  if (!image) return;
  DrawRanking(RankingData, image, 0, 0, SaveData.m_nRankKind, -1);
  image->bLost = 0;
}

int cSceneWorldMap::StepBlink() {
  // The count runs once per drawn cursor: values 0 to 39 select the first picture and 40 to 79 the
  // second, 32 pixels to its right.
  ++m_nBlink;
  if (m_nBlink >= 2 * kBlinkHalf) m_nBlink = 0;
  return m_nBlink >= kBlinkHalf ? 32 : 0;
}

void cSceneWorldMap::DrawCursor() {
  // The rows follow the order of the kFace values: down, up, left, right. The clamp keeps a
  // direction read from the save inside the table.
  static constexpr int kSource[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  const int* src = kSource[std::clamp(m_nDir, 0, 3)];
  const int sx = src[0] + StepBlink();
  DDBlt(&BackBuffer, kCursorX, kCursorY, 32, 32, &Surfaces[kAccessory], sx, src[1], DDBLT_TRANS);
}

void cSceneWorldMap::DrawLives() {
  const int life = SaveData.m_nLife;
  const bool unlimited = life == kUnlimitedLives;
  // The box grows to the left while its right edge stays at 621: 12 lives have 2 digits, so the
  // sign stands at 573 and the number at 589.
  const int d = unlimited ? 1 : Digits(life);
  SceneWindow(kFont16, &BackBuffer, 605 - 16 * d, 17, 16 * (d + 1), 20);
  DDBlt(&BackBuffer, 605 - 16 * d, 19, 16, 16, &Surfaces[kAccessory], 0, 48, DDBLT_TRANS);
  SceneText(kFont16, &BackBuffer, 621 - 16 * d, 19, unlimited ? std::string(ja::LivesUnlimited) : StrF("%d", life));
}

void cSceneWorldMap::DrawWorldInfo() {
  if (StoryRanking() && SaveData.m_bRankView) {
    DDSURFACEDATA* image = MenuImage();
    if (image && image->bLost) DrawRankingWindow();
    if (image) DDBlt(&BackBuffer, kRankWindowX, kRankWindowY, image->nWidth, image->nHeight, image, 0, 0, 0);
  }
  const bool showResult = SystemData.m_bStoryShowScore && m_nResult > 0;
  // The result line goes at y + 20 = 204, the place the name takes when it stands alone, so the
  // name moves up to 184.
  const int y = showResult ? 184 : 204;
  // m_pWorld is used without a test; DrawMap calls this only when EnterableWorld holds.
  const std::string& name = m_pWorld->m_strCaption;
  if (!name.empty()) {
    // Half of a 16 pixel character is 8: a name of 5 characters starts at 304 - 40 = 264 and is 80
    // wide.
    const int chars = SjisCharCount(name.c_str());
    SceneTextBox(kFont16, &BackBuffer, kInfoX - 8 * chars, y, 16 * chars, 16, name);
  }
  if (showResult) {
    const std::string& label = GameText(2);
    const int w = 16 * (SjisCharCount(label.c_str()) + Digits(m_nResult));
    SceneTextBox(kFont16, &BackBuffer, kInfoX - w / 2, y + 20, w, 16, StrF("%s%d", label.c_str(), m_nResult));
  }
}

void cSceneWorldMap::DrawMap(bool info) {
  if (Surfaces[kMapImage].bLost) DrawMapImage();
  DDBlt(&BackBuffer, 0, 0, 640, 480, &Surfaces[kMapImage], 0, 0, 0);
  DrawCursor();
  if (SystemData.m_bStoryShowLives) DrawLives();
  if (info && EnterableWorld()) DrawWorldInfo();
}

// ------------------------------------------------------------------- states

void cSceneWorldMap::Enter() {
  if (nScreenBpp == 8) DrawRankingWindow();
  // After a return from an uncleared world the cursor may still be moved back below, so the
  // world's name and result are held back during the fade.
  DrawMap(!SaveData.m_bBackUncleared);
  if (!SceneFadeIn()) return;
  // Set before the tests below, so that their early returns lead on to StateControl.
  m_nState = 1;
  if (!EnterableWorld()) return;
  if (SaveData.m_bBackUncleared) {
    SaveData.m_bBackUncleared = 0;
    // The cursor goes back to the cell it came from; left on a world it cannot pass, StateControl
    // would ask about that world at once.
    if (!IsCleared(m_pWorld)) {
      cCursorState& cur = *MenuCursor.Current();
      cur.nColumn = SaveData.m_nPrevMapX;
      cur.nRow = SaveData.m_nPrevMapY;
      SavePosition();
      LookAtCursor();
      m_nViewX = cur.nColumn - kViewOffsetX;
      m_nViewY = cur.nRow - kViewOffsetY;
      DrawMapImage();
    }
    return;
  }
  // Coming back from the world menu does not force the stage on the player; StateControl opens the
  // question instead.
  if (SceneMgr.m_nPrevScene == kSceneWorldMenu || IsCleared(m_pWorld) || CanPass(m_pWorld)) return;
  // A world that must be played is entered without asking. When its stage
  // does not load the program closes; the box is shown once, not on every
  // frame until the close arrives.
  m_nState = 0;
  if (m_bEnterFailed) return;
  if (!LoadEntryStage(m_pWorld->m_strStageFile)) {
    m_bEnterFailed = 1;
    SetErrorExit();
    PostMainWindow(WM_CLOSE, 0, 0);
    return;
  }
  StartWorld();
  const cCursorState& cur = *MenuCursor.Current();
  // No step led here, so the current cell is also stored as the previous one; a return without
  // clearing then stays here and does not jump to an older cell.
  SaveData.m_nPrevMapX = cur.nColumn;
  SaveData.m_nPrevMapY = cur.nRow;
  GoTo(kSceneStage);
}

void cSceneWorldMap::MoveCursor() {
  const uint16_t dir = KeyStates.At(0).m_wDir;
  if (!(dir & (kDirLeft | kDirRight | kDirUp | kDirDown))) return;
  cCursorState& cur = *MenuCursor.Current();
  // The cell is stored twice before the step: in SaveData for Enter after a lost stage, and in
  // m_PrevCursor for a refused question or a blocked step.
  SaveData.m_nPrevMapX = cur.nColumn;
  SaveData.m_nPrevMapY = cur.nRow;
  m_PrevCursor = cur;

  const cWorldMapData& map = WorldMapData;
  // One direction is used per call, with left before right, up and down, so the cursor never moves
  // diagonally.
  if (dir & kDirLeft) {
    m_nDir = kFaceLeft;
    cur.nColumn = std::max(cur.nColumn - 1, 0);
  } else if (dir & kDirRight) {
    m_nDir = kFaceRight;
    cur.nColumn = std::min(cur.nColumn + 1, map.m_nWidth - 1);
  } else if (dir & kDirUp) {
    m_nDir = kFaceUp;
    cur.nRow = std::max(cur.nRow - 1, 0);
  } else {
    m_nDir = kFaceDown;
    cur.nRow = std::min(cur.nRow + 1, map.m_nHeight - 1);
  }
  LookAtCursor();
  const cWorldChip* chip = ChipAt(cur.nColumn, cur.nRow);
  // A visible entry decides alone: it blocks only when it is a wall, even if the chip under it
  // would block. The chip counts only where no entry is visible.
  const bool blocked = m_pWorld ? m_pWorld->m_nEntryKind == WORLD_ENTRY_WALL : chip && chip->m_bBlock;
  if (blocked) {
    // The cursor goes back but m_nDir keeps the new direction, so the figure turns towards what
    // stopped it. LookAtCursor must run again because the pointers still belong to the refused
    // cell.
    cur = m_PrevCursor;
    LookAtCursor();
    return;
  }
  SaveData.m_nWorldFlag1 = m_nDir;
  SetView();
}

void cSceneWorldMap::RankingButtons() {
  const uint16_t buttons = KeyStates.At(0).m_wButton;
  if (buttons & 4) {
    if (StoryRanking()) {
      RequestSound(6);
      SaveData.m_bRankView = !SaveData.m_bRankView;
    } else if (SaveData.m_bRankView) {
      SaveData.m_bRankView = 0;
    }
    // The ranking window is a stored image, so a change of view or kind shows only after this
    // redraw.
    DrawRankingWindow();
  }
  if (buttons & 8) {
    if (StoryRanking() && SystemData.CountRankingKinds(SceneMgr.m_nGenre) >= 2) {
      RequestSound(6);
      SaveData.StepRankingKind(SceneMgr.m_nGenre, 1);
    }
    DrawRankingWindow();
  }
}

void cSceneWorldMap::StateControl() {
  cKeyState& keys = KeyStates.At(0);
  MoveCursor();
  PlayCursorSound(&keys.m_wDir, 3, 0);
  LookAtCursor();
  const bool button1 = (keys.m_wButton & 1) != 0;
  if (EnterableWorld()) {
    const cCursorState& cur = *MenuCursor.Current();
    // PrepareWorld may read a ranking file, so it runs only when the cursor stands on a different
    // world from the one prepared last.
    if (!SameCursor(cur, m_LastCursor)) {
      PrepareWorld();
      m_LastCursor = cur;
    }
    // A world that cannot be passed asks as soon as the cursor stands on it. Otherwise button 1 is
    // needed, and the world must be uncleared or open to replay.
    if (!CanPass(m_pWorld) || (button1 && (!IsCleared(m_pWorld) || m_pWorld->m_bReplay))) {
      SavePosition();
      // The question moves a cursor of its own; the map's cursor stays below it until the Pop in
      // StateConfirm.
      MenuCursor.Push(0);
      m_nState = 2;
      m_nSubState = 0;
      return;
    }
    RankingButtons();
    // A cleared world that may not be replayed offers nothing.
    if (button1) return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(4);
    SavePosition();
    GoTo(kSceneWorldMenu);
    return;
  }
  DrawMap(true);
}

void cSceneWorldMap::StateConfirm() {
  cKeyState& keys = KeyStates.At(0);
  if (m_nSubState == 0) {
    RequestSound(1);
    // The stage is read once, when the question opens. If that fails, m_bLoaded is 0 and choosing
    // row 0 falls through to the refusal below.
    m_bLoaded = LoadEntryStage(m_pWorld->m_strStageFile);
    // The cursor starts on the second line, the refusal, so pressing button 1 at once does not
    // start the stage.
    MenuCursor.Current()->nRow = 1;
    m_nSubState = 1;
  }
  m_nConfirmX = CenterTextX(kInfoX, 10, 2, 1);
  MenuCursor.MoveGrid(&keys.m_wDir, m_nConfirmX, kConfirmY, 0, 16, 1, 2);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  const cCursorState& cur = *MenuCursor.Current();
  const bool button1 = (keys.m_wButton & 1) != 0;
  const bool button2 = (keys.m_wButton & 2) != 0;
  if (button1 && cur.nRow == 0 && m_bLoaded) {
    SaveData.m_nWorldFlag1 = m_nDir;
    StartWorld();
    GoTo(kSceneStage);
    return;
  }
  if (button1 || button2) {
    if (button2) RequestSound(2);
    // The map's cursor must be current again before m_PrevCursor is written back, or the
    // question's cursor would receive it.
    MenuCursor.Pop(1);
    // On a world that can be passed, refusing leaves the cursor where it is.
    if (!CanPass(m_pWorld)) {
      // Refused: back to the cell the cursor came from.
      *MenuCursor.Current() = m_PrevCursor;
      SavePosition();
      LookAtCursor();
      SetView();
    }
    m_nState = 1;
    m_nSubState = 0;
    return;
  }
  RankingButtons();
  DrawMap(true);
  DrawTextLines(&BackBuffer, m_nConfirmX, kConfirmY, 10, 2, 1);
  DDBlt(&BackBuffer, cur.x, cur.y, 16, 16, &Surfaces[kAccessory], 64, 0, DDBLT_TRANS);
}

void cSceneWorldMap::Leave() {
  // The map is still drawn on each frame of the fade, before LeaveFade runs.
  DrawMap(true);
  if (LeaveFade()) HandOver(kSceneWorldMap);
}
