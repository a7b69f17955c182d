/*
 * Shows a scrolling list of challenge stages and starts the chosen one. Init restores the
 * remembered row and page, prepares that row's ranking and draws the list into one off-screen
 * image. StateList then runs once per frame: it moves the cursor, reloads and redraws after a
 * direction key, and copies the image to the back buffer with the cursor on top. Starting a row
 * needs LoadEntryStage to succeed before StartRow, which fills SaveData and remembers the row and
 * page in SceneMgr for the next Init.
 */
#include "scenes/scene_stage_select.h"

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
#include "records/project_paths.h"
#include "records/ranking_data.h"
#include "scenes/ranking_view.h"
#include "records/save_data.h"
#include "records/system_data.h"
#include "scenes/cmd_window.h"
#include "scenes/scene_draw.h"
#include "scenes/scene_stage_entry.h"
#include "scenes/scene_surfaces.h"

namespace {

constexpr int kImageRows[] = {kAccessory, kWindowSkin};

constexpr int kRowsY = 160;
constexpr int kRowStep = 32;
constexpr int kCursorX = 32;
constexpr int kRowsShown = 10;
constexpr int kRankX = 292;
constexpr int kRankY = 108;

constexpr int kChallengeMode = 1;
constexpr int kStageExt = 1;  // "stg4" in the extension table

// Game texts.
constexpr int kTextWorld = 0;
constexpr int kTextHighScore = 3;
constexpr int kTextTotal = 4;

bool ChallengeRanking() { return SystemData.m_vModeFlags.At(kChallengeMode).m_bRanking != 0; }

// The record of a challenge stage; rows beyond the list (a project that
// grew its stage count since the save) count as never played.
cIntPair RecordOf(int n) {
  if (n < 0 || n >= static_cast<int>(SaveData.m_vChallengeRecs.size())) return cIntPair();
  return SaveData.m_vChallengeRecs.At(n);
}

}  // namespace

std::string ChallengeStageName(int row) {
  return StrF("%s%02d-1.%s", DataPathTable[kPathChallengeStagePrefix], row + 1, FileExtTable[kStageExt]);
}

cSceneStageSelect::cSceneStageSelect() {
  SetStates<cSceneStageSelect>({&cSceneStageSelect::Enter, &cSceneStageSelect::StateList, &cSceneStageSelect::Leave});
}

cSceneStageSelect::~cSceneStageSelect() {
  // The scene gives back both what Init loaded into the shared surface table and its own list
  // image.
  for (int row : kImageRows) DDReleaseSurface(Surfaces[row]);
  ReleaseSurfMenu();
}

void cSceneStageSelect::CountRows() {
  // With all stages open the list is as long as the project says; otherwise it ends at the stage
  // the save has reached.
  m_nRowNum = SystemData.m_bChallengeAllOpen ? SystemData.m_nChallengeStages : SaveData.m_nChallengeReach;
  // Never more rows than the save has challenge records.
  m_nRowNum = std::clamp(m_nRowNum, 0, static_cast<int>(SaveData.m_vChallengeRecs.size()));
  // The shown count depends on m_nTop, so CountRows must run again after the page moves. With 15
  // rows and m_nTop 12, 3 rows are shown.
  m_nShowNum = std::clamp(m_nRowNum - m_nTop, 0, kRowsShown);
}

void cSceneStageSelect::PrepareRow(int row) {
  // The stage goes into SaveData first, because the ranking load below reads the file and course
  // back from there.
  SaveData.SetStageFile(ChallengeStageName(row), 0, 0, 0);
  if (SceneMgr.m_bRanking)
    RankingData.LoadFile(SceneMgr.m_nGenre, SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA,
                         SaveData.m_nCourseB);
}

void cSceneStageSelect::AddPictureOrders(std::vector<DDPictureOrder>& orders) {
  DDAddRowOrders(orders, kImageRows, static_cast<int>(std::size(kImageRows)));
}

void cSceneStageSelect::Init() {
  SceneMgr.RequestMusic(SystemData.m_vMusic.At(2), static_cast<uint8_t>(SystemData.m_vMusicLoop.At(2)), 2);
  if (!DDLoadSurfaces(Surfaces, kImageRows, static_cast<int>(std::size(kImageRows)))) CloseOnError();
  MenuCursor.Reset();
  // The remembered row and page, kept inside the rows this save lists, so
  // that the first frames show and prepare a row that exists.
  m_nTop = 0;
  // This first count, made with the page at 0, supplies the m_nRowNum that the limits below are
  // built from.
  CountRows();
  const int row = std::clamp(SceneMgr.m_nSelectRow, 0, std::max(m_nRowNum - 1, 0));
  // The page holds the row and is as full as the list allows.
  const int lowestTop = std::max(row - kRowsShown + 1, 0);
  // With 25 rows, remembered row 17 and page 3, lowestTop is 8 and the upper limit min(17, 15) =
  // 15, so the page becomes 8 and row 17 is the last one shown. With 5 rows the upper limit would
  // be -5; the outer max lifts it to lowestTop, since std::clamp needs its low bound not to exceed
  // its high one.
  m_nTop = std::clamp(SceneMgr.m_nSelectTop, lowestTop, std::max(std::min(row, m_nRowNum - kRowsShown), lowestTop));
  CountRows();
  cCursorState& cur = *MenuCursor.Current();
  cur.nRow = row;
  cur.x = kCursorX;
  cur.y = kRowsY + kRowStep * (row - m_nTop);
  // The row is prepared before the image is drawn, because DrawListImage may show the ranking
  // loaded here.
  PrepareRow(row);
  ReleaseSurfMenu();
  if (AddSurfMenu(640, 480, 0)) DrawListImage();
  m_nSubState = 0;
}

void cSceneStageSelect::DrawListImage() {
  DDSURFACEDATA* image = MenuImage();
  if (!image) return;
  SceneWindow(kFont32, image, 1, 1, 638, 478);
  const std::string& title = SystemData.m_vTitleMenu.At(2).m_strText;
  // Half of a 32 pixel character is 16, so a title of 6 characters starts at 320 - 96 = 224 and is
  // centred on the screen.
  SceneText(kFont32, image, 320 - 16 * SjisCharCount(title.c_str()), 32, title);

  const int total = SaveData.m_nResultTotal;
  if (SystemData.m_bChallengeShowTotal && total > 0) {
    const std::string& label = GameText(kTextTotal);
    // The total is above 0 here, so its text length is its digit count. A label of 4 characters
    // and a total of 123 make 7 characters of 16 pixels, which start at x 264.
    const int chars = SjisCharCount(label.c_str()) + static_cast<int>(StrF("%d", total).size());
    SceneText(kFont16, image, 320 - 16 * chars / 2, 88, StrF("%s%d", label.c_str(), total));
  }
  const bool rankView = ChallengeRanking() && SaveData.m_bRankView;
  if (!SaveData.m_bRankView && SystemData.m_bChallengeShowHigh)
    SceneText(kFont32, image, 32, 128, StrF("         %s", GameText(kTextHighScore).c_str()));

  const std::string& world = GameText(kTextWorld);
  const int w = SjisCharCount(world.c_str());
  for (int i = 0; i < m_nShowNum; ++i) {
    const int n = m_nTop + i;
    const int y = kRowsY + kRowStep * i;
    SceneText(kFont32, image, 64, y, StrF("%s%d", world.c_str(), n + 1));
    const cIntPair rec = RecordOf(n);
    // The row text starts at x 64. With a label of 3 characters the number starts at 160 and the
    // sign stands at 224, which leaves two cells for digits; the result below starts at 288.
    if (rec.m_nFirst) DDBlt(image, (w + 4) * 32, y, 32, 32, &Surfaces[kAccessory], 96, 0, DDBLT_TRANS);
    if (SystemData.m_bChallengeShowHigh) SceneText(kFont32, image, 32 * w + 192, y, StrF("%d", rec.m_nSecond));
  }
  if (rankView) DrawRanking(RankingData, image, kRankX, kRankY, SaveData.m_nRankKind, -1);
  image->bLost = 0;
}

void cSceneStageSelect::DrawScreen() {
  DDSURFACEDATA* image = MenuImage();
  if (image && image->bLost) DrawListImage();
  if (image) DDBlt(&BackBuffer, 0, 0, image->nWidth, image->nHeight, image, 0, 0, 0);
  CyclePalette();
}

void cSceneStageSelect::StartRow(int row) {
  // The name is taken from the stage just read and not from the row, because the version search
  // may have picked a newer file than the row names.
  SaveData.SetStageFile(LoadedStageName(), 0, 0, 0);
  // The challenge stage's number (its record is number - 1), its first part,
  // and no world of the map.
  SaveData.m_nStageNo = row + 1;
  SaveData.m_nPartNo = 1;
  SaveData.m_nWorldEntry = 0;
  StartLives(kChallengeMode);
  // Stage play goes on with the stage's further part files.
  SaveData.m_bMultiPart = 1;
  // Init reads these two back when the list is opened again.
  SceneMgr.m_nSelectRow = row;
  SceneMgr.m_nSelectTop = m_nTop;
  SceneMgr.m_nPrevScene = kSceneStageSelect;
  GoTo(kSceneStage);
}

void cSceneStageSelect::StateList() {
  cKeyState& keys = KeyStates.At(0);
  CountRows();
  // MoveList gets the address of m_nTop and may scroll the page, so the rows are counted again
  // below before anything is drawn.
  MenuCursor.MoveList(&keys.m_wDir, 1, &m_nTop, kRowsY, kRowStep, kCursorX, m_nShowNum, m_nRowNum, 1);
  PlayCursorSound(&keys.m_wDir, 3, 0);
  CountRows();
  const cCursorState& cur = *MenuCursor.Current();
  // The ranking file is read again only on a direction key, not on idle frames.
  if (keys.m_wDir & (kDirLeft | kDirRight | kDirUp | kDirDown)) {
    PrepareRow(cur.nRow);
    DrawListImage();
  }
  // An empty list still has a cursor on row 0, so the row count is tested before that row is
  // turned into a stage.
  if ((keys.m_wButton & 1) && m_nRowNum > 0) {
    const std::string name = ChallengeStageName(cur.nRow);
    // On failure the sound and the box have already been given; the state is unchanged, so the
    // list carries on with the next frame.
    if (!LoadEntryStage(name, 3)) return;
    RequestSound(1);
    StartRow(cur.nRow);
    return;
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    SceneMgr.m_nPrevScene = kSceneStageSelect;
    GoTo(kSceneTitle);
    return;
  }
  if (keys.m_wButton & 4) {
    if (ChallengeRanking()) {
      RequestSound(6);
      SaveData.m_bRankView = !SaveData.m_bRankView;
    } else {
      // Without rankings for this mode the view flag is forced off, so a value left in the save
      // cannot stay set.
      SaveData.m_bRankView = 0;
    }
    DrawListImage();
  }
  if ((keys.m_wButton & 8) && ChallengeRanking()) {
    if (SystemData.CountRankingKinds(SceneMgr.m_nGenre) >= 2) {
      RequestSound(6);
      SaveData.StepRankingKind(SceneMgr.m_nGenre, 1);
    }
    DrawListImage();
  }
  DrawScreen();
  // The cursor goes straight to the back buffer, so moving it never marks the list image.
  DDBlt(&BackBuffer, cur.x, cur.y, 32, 32, &Surfaces[kAccessory], 0, 0, DDBLT_TRANS);
}

void cSceneStageSelect::Leave() {
  // The hand-over waits until LeaveFade reports true; until then this state is run again.
  if (LeaveFade()) HandOver(kSceneStageSelect);
}
