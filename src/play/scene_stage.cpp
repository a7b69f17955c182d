/*
 * Plays a stage as a state machine that Run advances by one step per call. State -1 builds the
 * scene, 0 fades in, 1 shows the banners, 2 plays, 3 pauses, 4 is the clear screen, 5 the continue
 * question, 6 game over and 7 the fade-out, after which the state is -1 again. The waiting screens
 * share MenuCursor, m_nSubState (0 marks a menu's first frame) and m_nBannerCount. Lives, score
 * and variables stay in SaveData; a lost or retried attempt restores its retry snapshot first and
 * calls SetStage afterwards.
 */
#include "play/scene_stage.h"
#include "play/shot.h"

#include <algorithm>
#include <new>

#include "app/app_init.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_blit.h"
#include "draw/dd_context.h"
#include "draw/dd_create.h"
#include "draw/dd_fade.h"
#include "draw/dd_fill.h"
#include "draw/dd_font.h"
#include "draw/dd_frame.h"
#include "draw/dd_prepare.h"
#include "draw/dd_surface.h"
#include "draw/dd_transition.h"
#include "host/virtual_keys.h"
#include "flow/flow_env.h"
#include "play/play_hooks.h"
#include "play/replay_play.h"
#include "play/stage_lists.h"
#include "records/option_data.h"
#include "core/frame_timing.h"
#include "play/play_draw.h"
#include "records/ranking_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

PlayHooks gPlayHooks;

namespace {

constexpr int kWordSheet = 51;
constexpr int kAccessorySheet = 49;
constexpr int kWindowSheet = 45;
constexpr int kBannerFrames = 80;
constexpr int kMenuY = 272;

// Surfaces the play scene loads and releases: the block, character, shot and
// item sheets, the windows, the symbol and word sheets, the backgrounds and
// the work surfaces.
std::vector<int> PlaySurfaceRows() {
  // Rows 48 and 52 to 54 are left out, which gives 65 rows. Init loads by this list and the
  // destructor releases by it, so a row added here is covered on both sides.
  std::vector<int> rows;
  for (int i = 2; i <= 47; ++i) rows.push_back(i);
  for (int i = 49; i <= 51; ++i) rows.push_back(i);
  for (int i = 55; i <= 70; ++i) rows.push_back(i);
  return rows;
}

// Layer i of the stage draws from surface row 55 + i, so rows 55 to 62. Init's kBacks names the
// same rows by hand and has to change together with these two constants.
constexpr int kBackRowFirst = 55;
constexpr int kBackRows = 8;

// The file a background row loads for the stage in StageData; empty for a
// layer without an image.
std::string BackgroundFile(int layer) {
  const bool image = layer < static_cast<int>(StageData.m_vBgLayers.size()) &&
                     !StageData.m_vBgLayers.At(layer).m_bFill && !StageData.m_vBgLayers.At(layer).m_strImage.empty();
  return image ? StageData.m_vBgLayers.At(layer).m_strImage : std::string();
}

// True only when both flags are set. It skips the intro banners and is handed on to
// RestoreRetrySnapshot.
bool EditorTestPlay() {
  return bEditorBoot.load(std::memory_order_acquire) && bTestPlay.load(std::memory_order_acquire);
}

bool TestPlay() { return bTestPlay.load(std::memory_order_acquire) != 0; }

bool Replaying() { return SceneMgr.m_nPlayMode == 4; }

cHero* PlayHero() { return Players.empty() ? nullptr : &Players.front(); }

// 0, 1: the ranking name is asked for and entered by hand (F3); 2, 3: entered
// at the clear.
int PlayRankingMode() { return OptionData.m_nRankMode; }

void DrawPlayRanking(int x, int y) {
  if (!gPlayHooks.drawRankingScreen) return;
  // The box shows the kinds the stage itself ranks (the game mode narrows
  // them further outside a test play).
  int kinds[5] = {0, 0, 0, 0, 0};
  // A kind beyond the end of the stage's list counts as not ranked, and a nonzero entry is passed
  // on as 1.
  for (int k = 0; k < 5; ++k)
    kinds[k] = k < static_cast<int>(StageData.m_vRankKinds.size()) && StageData.m_vRankKinds.At(k) != 0;
  gPlayHooks.drawRankingScreen(&BackBuffer, x, y, lpPlayScene ? lpPlayScene->m_vRankPlace.data() : nullptr, kinds,
                    bTestPlay.load(std::memory_order_acquire), lpPlayScene ? lpPlayScene->m_vResult.data() : nullptr);
}

const std::string& SystemText(int n) { return SystemData.m_vTexts.At(n); }

int TextChars(const std::string& text) { return SjisCharCount(text.c_str()); }

// Nonzero once the fade has ended; Enter stays in its state until then, as Leave does with
// FadeStepOut.
int FadeStepIn() {
  return DDFadeIn(PalEntry_Org, 0, 255, 0, 0, 0, static_cast<double>(SceneMgr.m_nFadeStep), PalEntry, 0);
}
int FadeStepOut() {
  return DDFadeOut(PalEntry_Org, 0, 255, 0, 0, 0, static_cast<double>(SceneMgr.m_nFadeStep), PalEntry, 0);
}

void DrawCursor() {
  const cCursorState& cur = *MenuCursor.Current();
  DDBlt(&BackBuffer, cur.x, cur.y, 16, 16, &Surfaces[kAccessorySheet], 64, 0, DDBLT_TRANS);
}



}  // namespace

// Lists the pictures Init is going to load, so the two must agree: everything on a first entry,
// only the backgrounds on a restart. The background rows are kept out of the row orders because
// Init writes their file names into SurfaceDefs only later; their names come straight from the
// stage's layers instead.
void AddPlayPictureOrders(std::vector<DDPictureOrder>& orders, bool restart) {
  if (!restart) {
    std::vector<int> rows;
    for (int row : PlaySurfaceRows())
      if (row < kBackRowFirst || row >= kBackRowFirst + kBackRows) rows.push_back(row);
    DDAddRowOrders(orders, rows.data(), static_cast<int>(rows.size()));
  }
  for (int i = 0; i < kBackRows; ++i) {
    const DDSURFACEINFO& row = SurfaceDefs[kBackRowFirst + i];
    const std::string file = BackgroundFile(i);
    // A row with a mirror width or height is ordered with 2, others with 1; alias rows are not
    // ordered at all.
    if (!file.empty() && !row.bAlias) orders.push_back({file, row.bColorKey, row.nMirrorW || row.nMirrorH ? 2 : 1});
  }
  if (!restart) AddPlayImageOrders(orders);
}

// Both scroll axes are put back to their defaults whatever the two functions delivered, and state
// -1 makes the first Run call Init.
cSceneStage::cSceneStage() : m_ScrollX(PlayScrollX()), m_ScrollY(PlayScrollY()) {
  m_ScrollX = cScrollAxis{};
  m_ScrollY = cScrollAxis{};
  m_vTeamChara.resize(8);
  m_vTeamShot.resize(8);
  SaveData.m_nBgm = 0;
  m_nState = -1;
}

// The surfaces are released here and not in Leave: Init's restart path loads only the backgrounds
// and relies on the rest still being there.
cSceneStage::~cSceneStage() {
  ClearStageObjects();
  for (int row : PlaySurfaceRows()) DDReleaseSurface(Surfaces[row]);
  ReleasePlayImages();
  ClearPictures();
  DDDropPicturesAhead();
  ReleaseMesSurfaces();
}

void cSceneStage::Run() {
  // Set up before anything else, so that Init and the state handlers all run on the game's own
  // random context.
  host::ScopedRandContext game(m_RandGame);
  if (m_nState == -1) {
    try {
      Init();
    } catch (const char* text) {
      ErrorExit("%s", text);
      m_bFailed = 1;
    } catch (const std::bad_alloc&) {
      ReportLogOutOfMemory("cSceneStage::Init");
      OutOfMemory();
      PostMainWindow(WM_CLOSE, 0, 0);
      m_bFailed = 1;
    }
    // What was built ahead and not taken is not kept.
    DDDropPreparedPictures();
    // A stage played alone from the command line only ever restarts itself.
    DDKeepPictureMemory(TestPlay() ? -1 : SceneMgr.m_nScene);
    // Set after a failed Init too, so that it is not tried again on the next call; m_bFailed stops
    // the run below instead.
    m_nState = 0;
  }
  // Without a stage there is nothing to play or draw: the posted close ends
  // the run.
  if (m_bFailed) {
    DDFillSurfacePal(&BackBuffer, 16);
    return;
  }
  // The state before the step is kept so that the change to 7 is seen exactly once: 3 to 7
  // prepares the next scene, while the following fade-out calls start at 7 and do not. A handler
  // that sets state 7 must therefore have chosen m_nNextScene in the same call.
  const int state = m_nState;
  switch (m_nState) {
    case 0: Enter(); break;
    case 1: StateIntro(); break;
    case 2: StatePlay(); break;
    case 3: StatePause(); break;
    case 4: StateClear(); break;
    case 5: StateContinue(); break;
    case 6: StateGameOver(); break;
    case 7: Leave(); break;
    default: break;
  }
  // The fade-out starts: the next scene is known, its pictures are built
  // while it runs.
  if (m_nState == 7 && state != 7 && gPlayHooks.prepareScene) gPlayHooks.prepareScene(SceneMgr.m_nNextScene);
}

void cSceneStage::Init() {
  m_bFailed = 0;
  m_bRankEntered = 0;
  m_bResultReady = 0;
  m_vRankPlace.resize(5);
  m_vResult.resize(5);
  SelectPlaySurfaces();

  // The eight background rows take the images of the stage's layers.
  for (int i = 0; i < kBackRows; ++i) {
    // The rows are rewritten for every stage, an empty name included, and this has to happen
    // before DDLoadSurfaces reads them.
    DDSURFACEINFO& row = SurfaceDefs[kBackRowFirst + i];
    row.strFile = BackgroundFile(i);
    if (!row.strFile.empty()) {
      int flag = 0;
      DDCheckBitmapSize(&flag, row.strFile.c_str(), 640, 480);
    }
  }

  // Leave records kSceneStage as the previous scene, so a stage entered straight from a stage
  // counts as a restart. It then reloads only its backgrounds and skips ResetStageData and
  // UseLife, which leaves score and lives as they stand.
  const bool restart = SceneMgr.m_nPrevScene == kSceneStage;
  if (!restart) {
    const std::vector<int> rows = PlaySurfaceRows();
    if (!DDLoadSurfaces(Surfaces, rows.data(), static_cast<int>(rows.size()))) {
      SetErrorExit();
      PostMainWindow(WM_CLOSE, 0, 0);
      m_bFailed = 1;
      return;
    }
    BuildShotCellSheets();
    LoadSpecialBitmaps();
    LoadSwords();
    LoadEffectImages();
    // Must come before UseLife because it refills the lives: a start value of 3 becomes 2 once the
    // attempt's life is taken. In the other order the refill would undo the charge.
    ResetStageData();
    // In playback the game state read from the replay is the attempt's start
    // as it was: no life is taken and nothing is reset, on the first loop as
    // on every later one.
    if (!Replaying()) UseLife(SaveData);
  } else {
    static const int kBacks[] = {55, 56, 57, 58, 59, 60, 61, 62};
    if (!DDLoadSurfaces(Surfaces, kBacks, kBackRows)) {
      PostMainWindow(WM_CLOSE, 0, 0);
      m_bFailed = 1;
      return;
    }
  }
  // An ordinary game drops a replay kept from an earlier playback and runs with replay version 0.
  if (!Replaying()) ForgetLoadedReplay();
  FlowEnv().nReplayVersion = Replaying() ? LoadedReplayVersion() : 0;
  SetStage(restart || Replaying() ? 1 : 0, 1);
  MapPlayBuffers();
  MenuCursor.Reset();
  m_nSubState = 0;
}

void cSceneStage::ResetStageData() {
  // In playback SaveData and ReplayData hold the replay's own start state and inputs, so the
  // resets here and the clearing of the recorders below are left out.
  if (!Replaying()) {
    // m_nCourseA is an index into the variables and m_nCourseB the value stored there: 5 and 2 set
    // variable 5 to 2. An index outside the list is ignored.
    if (SaveData.m_bCourse && SaveData.m_nCourseA >= 0 &&
        SaveData.m_nCourseA < static_cast<int>(SaveData.m_vVars.size()))
      SaveData.m_vVars.At(SaveData.m_nCourseA) = SaveData.m_nCourseB;
    SaveData.m_nScore = 0;
    SaveData.m_nLife = SaveData.m_nLifeStart;
    SaveData.ResetStageCounters();
    SaveData.m_bNextStart = 0;
  }
  m_ScrollX.m_dPos = 0;
  m_ScrollY.m_dPos = 0;
  m_nSubState = 0;
  m_nBannerCount = 0;
  m_nBannerCount2 = 0;
  m_bKeyConsumed = 0;
  m_nTimeLimit = 0;
  m_bRankEntered = 0;
  ClearMesWindows();
  if (!Replaying()) {
    ReplayData.Clear();
    ReplayData_Prev.Clear();
  }
  if (TestPlay()) SaveData.m_nStageNo = 1;
  // The same name the ranking views and the registration use.
  if (SceneMgr.m_bRanking)
    RankingData.LoadFile(SceneMgr.m_nGenre, SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA,
                         SaveData.m_nCourseB);
}

// Takes one life for an attempt; 1 means the attempt may start. With m_nLife at 1 the call leaves
// 0 and still returns 1, and the next one returns 0 without going below zero. Unlimited lives and
// test plays are not charged.
int cSceneStage::UseLife(cSaveData& save) {
  if (TestPlay()) return 1;
  if (save.m_nLife == kUnlimitedLives) return 1;
  if (save.m_nLife >= 1) {
    --save.m_nLife;
    return 1;
  }
  return 0;
}

// Remembers where to resume. The callers set m_nSubState to 0 for the pause menu only after this
// returns, since the value to return to would be lost otherwise.
int cSceneStage::CheckPauseKey() {
  if (!host::VirtualKeyDown(host::kVkSpace)) return 0;
  RequestSound(4);
  m_nSavedState = m_nState;
  m_nSavedSubState = m_nSubState;
  return 1;
}

void cSceneStage::Enter() {
  Draw(0, 1, 0, 0);
  if (FadeStepIn()) m_nState = 1;
}

// Each banner is drawn for 79 calls, and the 80th falls through to the next step. With both
// banners on, calls 80 to 158 show the second one and call 159 starts play. Playback shows its own
// banner in place of the stage number, whatever m_bIntroBanner says.
void cSceneStage::StateIntro() {
  Draw(0, 1, 0, 0);
  if (!EditorTestPlay()) {
    if (Replaying()) {
      if (++m_nBannerCount < kBannerFrames) {
        DDBlt(&BackBuffer, 256, 224, 128, 32, &Surfaces[kWordSheet], 0, 32, DDBLT_TRANS);
        return;
      }
    } else if (StageData.m_bIntroBanner) {
      if (++m_nBannerCount < kBannerFrames) {
        DDBlt(&BackBuffer, 256, 224, 128, 32, &Surfaces[kWordSheet], 0, 0, DDBLT_TRANS);
        DDDrawNumber(&BackBuffer, 384, 224, 32, 32, &Surfaces[kWordSheet], 0, 128, DDBLT_TRANS,
                     SaveData.m_nStageNo, 1, 0);
        return;
      }
    }
    if (StageData.m_bIntroBanner2) {
      if (++m_nBannerCount2 < kBannerFrames) {
        DDBlt(&BackBuffer, 280, 224, 80, 32, &Surfaces[kWordSheet], 160, 0, DDBLT_TRANS);
        return;
      }
    }
  }
  if (cHero* hero = PlayHero()) hero->m_Anim.SetSeq(hero->m_bFlying ? 2 : 0, 1);
  // Back to zero so that the next intro counts its banner from the start.
  m_nBannerCount = 0;
  m_nState = 2;
}

// The entries are title, resume, retry and world map, in that order. Unavailable ones are disabled
// and not removed, so the command numbers in StatePause stay fixed: with retry disabled, the third
// visible row still yields command 3. Title and resume are never disabled, so at least two rows
// remain.
void cSceneStage::BuildPauseMenu() {
  m_vPauseMenu.clear();
  for (int i = 0; i < 4; ++i) m_vPauseMenu.push_back(cCmd(1, SystemText(19 + i)));
  switch (SceneMgr.m_nGenre) {
    case 0: {
      const int cleared = SaveData.m_nStageNo >= 0 && SaveData.m_nStageNo < static_cast<int>(SaveData.m_vStageFlags.size())
                              ? SaveData.m_vStageFlags.At(SaveData.m_nStageNo)
                              : 0;
      if (!(SystemData.m_bStoryPauseRetry && cleared)) m_vPauseMenu.At(2).m_bEnable = 0;
      if (!(SystemData.m_bStoryPauseMap && cleared)) m_vPauseMenu.At(3).m_bEnable = 0;
      break;
    }
    case 1: {
      // The challenge records count from 0 and the stage number from 1, so stage 1 reads record 0;
      // the story flags above are indexed by the stage number itself. A number out of range counts
      // as not played.
      const int n = SaveData.m_nStageNo - 1;
      const int played = n >= 0 && n < static_cast<int>(SaveData.m_vChallengeRecs.size())
                             ? SaveData.m_vChallengeRecs.At(n).m_nFirst
                             : 0;
      if (!(SystemData.m_bChallengePauseRetry && played)) m_vPauseMenu.At(2).m_bEnable = 0;
      m_vPauseMenu.At(3).m_bEnable = 0;
      break;
    }
    default:
      m_vPauseMenu.At(3).m_bEnable = 0;
      break;
  }
}

void cSceneStage::StatePause() {
  if (CheckReplaySaveKeys()) return;
  BuildPauseMenu();
  if (m_nSubState == 0) {
    // The menu opens on resume, so a hasty confirm does not leave the stage.
    MenuCursor.Current()->nRow = 1;
    m_nSubState = 1;
  }
  cKeyState& keys = KeyStates.At(0);
  keys.KeyTrigger(3);
  keys.KeyRepeat();
  const int n = cCmd::GetEnableNum(m_vPauseMenu);
  const int x = PlayCmdWindowX(320, m_vPauseMenu);
  MenuCursor.MoveGrid(&keys.m_wDir, x, kMenuY, 0, 16, 1, std::max(n, 1));
  PlayCursorSound(&keys.m_wDir, 2, 0);
  if (keys.m_wButton & 1) {
    const int row = std::clamp(MenuCursor.Current()->nRow, 0, std::max(n - 1, 0));
    switch (cCmd::GetCmdNum(row, m_vPauseMenu)) {
      case 0:
        RequestSound(1);
        m_nState = 7;
        if (TestPlay()) {
          PostMainWindow(WM_CLOSE, 0, 0);
        } else {
          SceneMgr.m_nNextScene = kSceneTitle;
          // The title scene finds the shared cursor on the row that equals the play mode.
          MenuCursor.Current()->nRow = SceneMgr.m_nPlayMode;
          m_nSubState = 0;
        }
        return;
      case 1:
        RequestSound(1);
        // StatePlay blanks the buttons until they have been released once, so the press that
        // confirmed the menu does not also act on the hero.
        m_bKeyConsumed = 1;
        m_nState = m_nSavedState;
        m_nSubState = m_nSavedSubState;
        return;
      case 2:
        RequestSound(1);
        m_bKeyConsumed = 1;
        // The snapshot goes back before SetStage builds the attempt. UseLife is not called on this
        // path.
        SaveData.RestoreRetrySnapshot(1, SceneMgr.m_nGenre, EditorTestPlay());
        SetStage(1, 0);
        m_nState = 1;
        m_nSubState = 0;
        return;
      case 3:
        RequestSound(1);
        m_bKeyConsumed = 1;
        SaveData.RestoreRetrySnapshot(0, SceneMgr.m_nGenre, EditorTestPlay());
        SaveData.m_bBackUncleared = 1;
        SceneMgr.m_nNextScene = kSceneWorldMap;
        m_nSubState = 0;
        m_nState = 7;
        return;
      default:
        return;
    }
  }
  if (keys.m_wButton & 2) {
    RequestSound(2);
    m_bKeyConsumed = 1;
    m_nState = m_nSavedState;
    m_nSubState = m_nSavedSubState;
    return;
  }
  Draw(0, 1, 0, 0);
  DrawPlayCmdWindow(x, kMenuY, m_vPauseMenu);
  DrawCursor();
}

// m_nBannerCount drives both the banner's slide and the earliest moment to leave, which is 200.
// With m_bNoPause set, the screen takes no pause, save or ranking keys and leaves by itself at
// 200; otherwise button 1 has to be pressed as well.
void cSceneStage::StateClear() {
  const bool immediate = StageData.m_bNoPause != 0;
  const int rankingMode = PlayRankingMode();
  if (!immediate) {
    if (CheckPauseKey()) {
      m_nSubState = 0;
      m_nState = 3;
      return;
    }
    // The result is ignored, so the clear screen goes on and draws in this frame even after a
    // save.
    CheckReplaySaveKeys();
    if ((rankingMode == 0 || rankingMode == 1) && host::VirtualKeyDown(host::kVkF1 + 2)) EnterRanking();
  }
  if (m_nSubState == 0) {
    m_nBannerCount = 0;
    m_nSubState = 1;
  }
  cKeyState& keys = KeyStates.At(0);
  keys.KeyTrigger(3);
  keys.KeyRepeat();
  const bool leave = immediate ? m_nBannerCount >= 200 : ((keys.m_wButton & 1) && m_nBannerCount >= 200);
  if (leave) {
    // Ranking modes 2 and 3 enter the result on leaving, if a place is possible; otherwise only
    // the confirm sound is played.
    if (!immediate && m_bRankPossible && (rankingMode == 2 || rankingMode == 3)) EnterRanking();
    else RequestSound(1);
    SceneMgr.m_nNextScene = ClearStage();
    m_nBannerCount = 0;
    m_nSubState = 0;
    m_nState = 7;
    return;
  }
  // A place of -1 means the result did not rank in that kind; one real place is enough for the
  // hint.
  const bool anyPlace = std::any_of(m_vRankPlace.begin(), m_vRankPlace.end(), [](int p) { return p != -1; });
  if (!immediate && !m_bRankEntered && anyPlace && (rankingMode == 0 || rankingMode == 1)) {
    // The status display is hidden for this one draw and its setting put back, because m_bShowHud
    // outlives the frame.
    const int hud = m_bShowHud;
    m_bShowHud = 0;
    Draw(0, 1, 0, 0);
    m_bShowHud = hud;
    const std::string& hint = SystemText(28);
    // Centred at 16 pixels per character: 10 characters start at 320 - 80 = 240.
    Font16.DrawText(&BackBuffer, 320 - TextChars(hint) * 16 / 2, 456, hint.c_str());
  } else {
    Draw(0, 1, 0, 0);
  }
  if (StageData.m_bClearBanner) {
    // At 4 per call the strip offset runs from 96 down to 4, and the banner stands still from the
    // 25th call on. The count reaches 200 on the 50th, so the screen can be left on the 51st.
    m_nBannerCount += 4;
    if (m_nBannerCount < 100)
      DDStripBlt(&BackBuffer, 256, 192, 128, 32, 4, 100 - m_nBannerCount, &Surfaces[kWordSheet], 0, 64, DDBLT_TRANS, 0);
    else
      DDBlt(&BackBuffer, 256, 192, 128, 32, &Surfaces[kWordSheet], 0, 64, DDBLT_TRANS);
  } else {
    m_nBannerCount = 200;
  }
  // Only a clear whose results were prepared has a box to show: a part that
  // continues would show values that are not its own (zeros, or an earlier
  // clear's).
  if (m_nBannerCount >= 200 && SceneMgr.m_bRanking && !immediate && m_bResultReady) DrawPlayRanking(336, 224);
}

// LoseLife has already taken the life and restored the snapshot before this question appears, so
// row 0 only needs SetStage. Row 1 goes back to the world map with the stage marked as not
// cleared.
void cSceneStage::StateContinue() {
  if (CheckReplaySaveKeys()) return;
  if (m_nSubState == 0) {
    MenuCursor.Current()->nRow = 0;
    m_nSubState = 1;
  }
  cKeyState& keys = KeyStates.At(0);
  keys.KeyTrigger(3);
  keys.KeyRepeat();
  const int x = PlayCenterTextX(320, 23, 2);
  MenuCursor.MoveGrid(&keys.m_wDir, x, kMenuY, 0, 16, 1, 2);
  PlayCursorSound(&keys.m_wDir, 2, 0);
  if (keys.m_wButton & 1) {
    RequestSound(1);
    if (MenuCursor.Current()->nRow == 0) {
      SetStage(1, 0);
      m_nState = 1;
    } else {
      SaveData.m_bBackUncleared = 1;
      SceneMgr.m_nNextScene = kSceneWorldMap;
      m_nSubState = 0;
      m_nState = 7;
    }
    return;
  }
  Draw(0, 1, 0, 0);
  DrawPlayTextLines(x, kMenuY, 23, 2);
  DrawCursor();
}

void cSceneStage::StateGameOver() {
  if (CheckPauseKey()) {
    m_nSubState = 0;
    m_nState = 3;
    return;
  }
  CheckReplaySaveKeys();
  // Button 1 counts only when pressed anew: the button that jumped or fired
  // in the last moment of play is often still held, and must not skip the
  // game-over screen on its first frame.
  cKeyState& keys = KeyStates.At(0);
  keys.KeyTrigger(3);
  if (keys.m_wButton & 1) {
    RequestSound(1);
    m_nState = 7;
    SceneMgr.m_nNextScene = kSceneTitle;
    return;
  }
  Draw(0, 1, 0, 0);
  if (StageData.m_bOverBanner) DDBlt(&BackBuffer, 248, 224, 144, 32, &Surfaces[kWordSheet], 0, 96, DDBLT_TRANS);
}

// Nothing below the first line runs until the fade-out has ended; until then the state stays 7.
void cSceneStage::Leave() {
  if (!FadeStepOut()) return;
  DDFillSurfacePal(&BackBuffer, 16);
  // A stage of play mode 3 outside a multi-part run, like a test play, starts again from its own
  // file. Without the hook, or when the start fails, the window is closed.
  if ((SceneMgr.m_nPlayMode == 3 && SaveData.m_bMultiPart == 0) || TestPlay()) {
    SaveData.m_bMultiPart = 0;
    // Taken as a copy, so the name stays valid even if the start reads a new stage over StageData.
    const std::string file = StageData.m_strLoadPath;
    if (!gAppInitHooks.startFromStageFile || !gAppInitHooks.startFromStageFile(file, 0))
      PostMainWindow(WM_CLOSE, 0, 0);
  }
  SceneMgr.m_nFrameRate = 60;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
  // Read by Init: a stage that follows directly then takes the restart path.
  SceneMgr.m_nPrevScene = kSceneStage;
  m_nState = -1;
}

void cSceneStage::LoseLife() {
  // One death costs one life: the death display may report its end again
  // while a waiting screen keeps drawing the dead hero.
  if (m_bLifeTaken) return;
  m_bLifeTaken = 1;
  // Playback does not charge a life or end in game over; a death starts the recording over from
  // its snapshot.
  if (Replaying()) {
    SaveData.RestoreRetrySnapshot(1, SceneMgr.m_nGenre, EditorTestPlay());
    SetStage(1, 1);
    m_nState = 1;
    return;
  }
  // The life is charged before the snapshot is touched, so with none left the game-over screen
  // keeps the state of the death.
  if (!UseLife(SaveData)) {
    m_nState = 6;
    return;
  }
  if (StageData.m_bCarryIn) SaveData.ClearCarriedFlags();
  SaveData.RestoreRetrySnapshot(0, SceneMgr.m_nGenre, EditorTestPlay());
  // With the story continue option on, the new attempt waits for the answer in state 5; in the
  // other cases it starts at once.
  if (SceneMgr.m_nGenre == 0 && SystemData.m_bStoryContinue) {
    m_nSubState = 0;
    m_nState = 5;
    return;
  }
  SetStage(1, 0);
  m_nState = 1;
}

void cSceneStage::CountPlayTime() {
  // At the cap the frame count stops as well, which keeps it from growing without end.
  if (m_nPlayTime >= kMaxPlayTime) return;
  ++m_nPlayFrames;
  // Hundredths of a second at 60 frames per second, worked out from the total so that rounding
  // does not add up: 1 frame gives 1, 2 give 3 and 60 give 100. The product is 64-bit because
  // frames times 100 could pass the range of int.
  m_nPlayTime = std::min(static_cast<int>(static_cast<int64_t>(m_nPlayFrames) * 100 / 60), kMaxPlayTime);
}

// Adds nDelta when CountFrames reports its interval and keeps the limit within 0 to 999. The test
// for zero lies outside that interval, so 1 comes back on every call while the limit stands at 0,
// not only on the one that reached it.
int cSceneStage::CountDownTimeLimit(int nDelta) {
  if (m_bNoTimeLimit) return 0;
  if (CountFrames(1, 60)) m_nTimeLimit += nDelta;
  if (m_nTimeLimit > 999) {
    m_nTimeLimit = 999;
    return 0;
  }
  if (m_nTimeLimit <= 0) {
    m_nTimeLimit = 0;
    return 1;
  }
  return 0;
}

void RequestBgm(int nNumber, int nPlayValue) {
  // The message has room only for the 4 and the number, so the loop value travels through SaveData
  // and has to be stored before the message is sent.
  SaveData.m_bBgmLoop = nPlayValue;
  SendMainWindow(WM_USER + 6, 4, nNumber);
}
