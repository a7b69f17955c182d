// The waiting loops over a running play scene, the stage end's totals and
// extra lives, the next part's file, the clear by play mode, the ranking
// registration and the replay keys.
#include <fstream>

#include "app/file_dlg.h"
#include "flow/flow_env.h"
#include "host/random.h"
#include "play/pause_loop.h"
#include "play/replay_play.h"
#include "records/stage_file.h"
#include "scene_run_fixture.h"

namespace play_stage_end_test {

class StageEnd : public SceneRun {
 protected:
  // The scene in StatePlay.
  cSceneStage& Playing(int mode = 3, int lives = 3) {
    Start(mode, lives);
    EXPECT_GT(RunUntilState(2, 30), 0);
    return *Scene();
  }
  // Runs the pause loop as a waiting command does, inside the game's random
  // context; the number of frames it presented.
  long Wait(cSceneStage& s, int& result) {
    const long before = PresentedFrames();
    host::ScopedRandContext game(s.m_RandGame);
    result = WaitPause(s);
    return PresentedFrames() - before;
  }
};

TEST(PauseWait, GuardOnlyForAGuardedMessageButtonWait) {
  struct Case {
    int mode, button, noGuard, guard;
  };
  cSceneStage scene;
  for (const Case& c : {Case{1, 1, 0, 10}, Case{1, 1, 1, 0}, Case{2, 1, 0, 0}, Case{1, 0, 0, 0}, Case{4, 0, 0, 0}}) {
    scene.SetPauseWait(c.mode, c.button, 7, c.noGuard);
    EXPECT_EQ(scene.m_PauseWait.m_nGuard, c.guard) << c.mode << c.button << c.noGuard;
    EXPECT_EQ(scene.m_PauseWait.m_nFrames, 7);
    EXPECT_EQ(scene.m_PauseWait.m_nSpare, 0);
  }
  lpPlayScene = nullptr;
}

// n frames draw n frames; 0 ends at once; the game's random sequence and the
// drawing context stay as they were, and the global input is not touched.
TEST_F(StageEnd, FrameWaitDrawsItsFramesAndKeepsTheGameContext) {
  cSceneStage& s = Playing();
  for (int n : {0, 1, 5}) {
    const uint32_t game = s.m_RandGame.seed, draw = s.m_RandDraw.seed;
    KeyStates.At(0).m_wButton = 0x40;
    gRunInput = [](long) { return ScriptedInput{2, 1}; };
    s.SetPauseWait(2, 0, n, 0);
    int r = -1;
    EXPECT_EQ(Wait(s, r), n);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s.m_RandGame.seed, game);
    EXPECT_EQ(s.m_RandDraw.seed, draw);
    EXPECT_EQ(KeyStates.At(0).m_wButton, 0x40);
  }
}

TEST_F(StageEnd, QuitOnEntryGivesNoFrame) {
  cSceneStage& s = Playing();
  s.m_bQuit = 1;
  s.SetPauseWait(2, 0, 5, 0);
  int r = -1;
  EXPECT_EQ(Wait(s, r), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(PauseThreadMain(&s), 0u);
}

// Button waits: a press held on entry is not new, even on the first pass;
// a guarded message ignores its first 10 passes; a fresh press ends the
// wait with its sound and marks the key consumed.
TEST_F(StageEnd, ButtonWaitNeedsAFreshPress) {
  struct Case {
    int mode, noGuard;
    std::vector<int> pressed;  // passes (1 on) with button 1 down
    long frames;               // frames drawn before the end
    int sound;
  };
  const Case cases[] = {
      {2, 1, {1, 2, 3, 6}, 5, 1},     // held from pass 1 on: only the press of pass 6 is new
      {1, 1, {1, 4}, 3, 12},          // a message's confirm sounds 12
      {1, 0, {5, 12}, 11, 12},        // guarded: pass 5 falls in the guard
      {1, 0, {5, 6, 7, 8, 9, 10, 11, 12, 13, 15}, 14, 12},  // held through the guard's end
  };
  for (const Case& c : cases) {
    cSceneStage& s = Playing();
    const long start = gRunPolls;
    gRunInput = [&c, start](long poll) {
      const long pass = poll - start;
      for (int p : c.pressed)
        if (p == pass) return ScriptedInput{0, 1};
      return ScriptedInput{};
    };
    s.m_bKeyConsumed = 0;
    gRunSounds.clear();
    s.SetPauseWait(c.mode, 1, 0, c.noGuard);
    int r = -1;
    EXPECT_EQ(Wait(s, r), c.frames) << c.mode << " " << c.pressed.size();
    EXPECT_EQ(gRunSounds, std::vector<int>{c.sound});
    EXPECT_EQ(s.m_bKeyConsumed, 1);
    SceneMgr.DeleteScenes();
  }
}

// A step of 10000 from 9999 to 20001: two lives, two notices of 30 frames
// with sound 15 each; the notice windows are gone afterwards. Lives stop at
// 99 and unlimited lives get none.
TEST_F(StageEnd, ExtraLivesAndTheirNotices) {
  struct Case {
    int lives, before, score, livesAfter, notices;
  };
  for (const Case& c : {Case{3, 9999, 10002, 5, 2}, Case{98, 9999, 10002, 99, 2}, Case{kUnlimitedLives, 0, 30000,
                        kUnlimitedLives, 0}, Case{3, 0, 999999, 99, 99}}) {
    cSceneStage& s = Playing();
    SystemData.m_bExtraLife = 1;
    SystemData.m_nExtraLifeScore = c.score == 999999 ? 1 : 10000;
    SaveData.m_nLife = c.lives;
    SaveData.m_nResult1 = c.before;
    SaveData.m_nScore = c.score;
    const size_t windows = s.m_MesWindows.size();
    gRunSounds.clear();
    const long before = PresentedFrames();
    s.AddStageTotals();
    EXPECT_EQ(SaveData.m_nLife, c.livesAfter);
    EXPECT_EQ(Count(15), c.notices);
    EXPECT_EQ(PresentedFrames() - before, 30L * c.notices);
    EXPECT_EQ(s.m_MesWindows.size(), windows);
    SceneMgr.DeleteScenes();
  }
}

TEST_F(StageEnd, EndStageFillsResultsInTestPlayOnly) {
  cSceneStage& s = Playing();
  SaveData.m_nScore = 120;
  gRunSounds.clear();
  s.EndStage();
  ASSERT_FALSE(gRunSounds.empty());
  EXPECT_EQ(gRunSounds.front(), 14);
  EXPECT_EQ(s.m_vRankPlace, std::vector<int>(5, -1));
  EXPECT_EQ(s.m_vResult[0], 0);  // no ranking in this mode: nothing prepared
  EXPECT_EQ(s.m_bResultReady, 0);  // and no box to show
  EXPECT_EQ(SaveData.m_nResult1, 120);
  bTestPlay = 1;
  s.EndStage();
  EXPECT_EQ(s.m_vResult[0], 240);
  EXPECT_EQ(s.m_bResultReady, 1);
  bTestPlay = 0;
}

// Places need both the mode's and the stage's switch of the kind.
TEST_F(StageEnd, PlacesNeedBothSwitches) {
  SystemData.m_vModeFlags.At(2).m_bRanking = 1;
  SystemData.m_vModeFlags.At(2).m_vRankKinds.assign(5, 1);
  SystemData.m_vModeFlags.At(2).m_vRankKinds[1] = 0;
  stage.m_vRankKinds.assign(5, 1);
  stage.m_vRankKinds.At(4) = 0;
  cSceneStage& s = Playing();
  SceneMgr.m_bRanking = 1;
  s.EndStage();
  EXPECT_EQ(s.m_vRankPlace, (std::vector<int>{0, -1, 0, 0, -1}));
  EXPECT_EQ(s.m_bRankPossible, 1);
}

TEST_F(StageEnd, NextPartFile) {
  for (const char* f : {"data/stg4/t01-2.stg4_815", "data/stg4/t01-2.stg4_816", "data/stg4/next.stg4_816"})
    std::ofstream(f) << "x";
  host::InvalidatePathCache();
  cSceneStage& s = Playing();
  struct Case {
    int multi, part;
    const char* explicitName;
    const char* want;
    // The game state's stage name: bare for a world's stage, with its folder
    // for a stage file chosen from the title.
    const char* stageFile = "t01.";
  };
  for (const Case& c : {Case{1, 2, "", "data\\stg4\\t01-2.stg4_816"}, Case{1, 3, "", ""},
                        Case{1, 2, "next.", "data\\stg4\\next.stg4_816"}, Case{0, 2, "", ""}, Case{1, 0, "", ""},
                        Case{1, 2, ".", ""},
                        Case{1, 2, "", ".\\data\\stg4\\t01-2.stg4_816", ".\\data\\stg4\\t01."},
                        Case{1, 3, "", "", ".\\data\\stg4\\t01."}}) {
    SaveData.m_bMultiPart = c.multi;
    SaveData.m_strStageFile = c.stageFile;
    s.m_strNextPart = c.explicitName;
    std::string name = "stale";
    EXPECT_EQ(s.GetNextPartFile(name, c.part), *c.want ? 1 : 0) << c.part << c.explicitName;
    EXPECT_EQ(name, c.want);
    EXPECT_EQ(s.IsLastPart(c.part), *c.want ? 0 : 1);
  }
}

TEST_F(StageEnd, ClearByPlayMode) {
  // Story: the cleared flag; no world entry means action 0, the world map.
  cSceneStage* s = &Playing(0);
  SaveData.m_nStageNo = 3;
  SaveData.m_nWorldEntry = 12345;  // stored values are never trusted
  EXPECT_EQ(s->ClearStage(), kSceneWorldMap);
  EXPECT_EQ(SaveData.m_vStageFlags.At(3), 1);
  SceneMgr.DeleteScenes();

  // Challenge: the record, the best, the total and the progress.
  SystemData.m_nChallengeStages = 4;
  const cSaveRules rules = SaveRules;
  SaveRules.nChallengeStages = 4;
  std::filesystem::create_directories("user_data/challenge");
  s = &Playing(2);
  SaveData.m_vChallengeRecs.resize(4);
  SaveData.m_vChallengeRecs.At(1).m_nSecond = 50;
  SaveData.m_nResultTotal = 70;
  SaveData.m_nStageNo = 2;
  SaveData.m_nChallengeReach = 2;
  SaveData.m_nResult1 = 80;
  EXPECT_EQ(s->ClearStage(), kSceneStageSelect);
  EXPECT_EQ(SaveData.m_vChallengeRecs.At(1).m_nFirst, 1);
  EXPECT_EQ(SaveData.m_vChallengeRecs.At(1).m_nSecond, 80);
  EXPECT_EQ(SaveData.m_nResultTotal, 100);
  EXPECT_EQ(SaveData.m_nChallengeReach, 3);
  EXPECT_TRUE(std::filesystem::exists("user_data/challenge/Challenge.dat"));
  SaveRules = rules;
  SceneMgr.DeleteScenes();

  // A stage file without parts plays again from its start.
  s = &Playing(3);
  SaveData.m_bMultiPart = 0;
  SaveData.m_bNextStart = 1;
  EXPECT_EQ(s->ClearStage(), kSceneStage);
  EXPECT_EQ(SaveData.m_bNextStart, 0);
  SceneMgr.DeleteScenes();

  // A multi-part stage file at its last part goes to the title.
  s = &Playing(3);
  SaveData.m_bMultiPart = 1;
  s->m_nNextPart = 2;
  SaveData.m_nPartNo = 1;
  EXPECT_EQ(s->ClearStage(), kSceneTitle);
  EXPECT_EQ(SaveData.m_nPartNo, 1);
}

// Mode 1 takes the options' name: sound 16, the entry, the ranking file,
// then the ranking loop until button 1. A second call does nothing.
TEST_F(StageEnd, RankingRegistration) {
  SystemData.m_vModeFlags.At(2).m_bRanking = 1;
  SystemData.m_vModeFlags.At(2).m_vRankKinds.assign(5, 1);
  stage.m_vRankKinds.assign(5, 1);
  std::filesystem::create_directories("user_data/free");
  cSceneStage& s = Playing();
  SceneMgr.m_bRanking = 1;
  OptionData.m_nRankMode = 1;
  OptionData.m_strName = "ABC";
  SaveData.m_nScore = 500;
  s.EndStage();
  ASSERT_EQ(s.m_bRankPossible, 1);
  const long start = gRunPolls;
  gRunInput = [start](long poll) { return ScriptedInput{0, static_cast<uint16_t>(poll - start == 4 ? 1 : 0)}; };
  gRunSounds.clear();
  const long before = PresentedFrames();
  s.EnterRanking();
  EXPECT_EQ(gRunSounds, (std::vector<int>{16, 1}));
  EXPECT_EQ(PresentedFrames() - before, 3);
  EXPECT_EQ(RankingData.m_vLists.At(0).m_vEntries.At(0).m_strName, "ABC");
  EXPECT_EQ(RankingData.m_vLists.At(0).m_vEntries.At(0).m_nValue, 500);
  EXPECT_TRUE(host::GamePathExists(MakeRankingPath(2, SaveData.m_strStageFile, 0, 0, 0)));
  gRunSounds.clear();
  s.EnterRanking();
  EXPECT_TRUE(gRunSounds.empty());
}

// F1 with nothing recorded refuses with sound 3, once per 60 frames.
TEST_F(StageEnd, ReplayKeyRefusesAnEmptyRecorder) {
  SystemData.m_bReplay = 1;
  cSceneStage& s = Playing();
  ReplayData.Clear();
  host::SetVirtualKey(host::kVkF1 + 1, true);  // F2: no previous attempt
  gRunSounds.clear();
  for (int i = 0; i < 61; ++i) EXPECT_EQ(s.CheckReplaySaveKeys(), 0);
  EXPECT_EQ(Count(3), 2);
  host::SetVirtualKey(host::kVkF1 + 1, false);
  SceneMgr.m_nPlayMode = 4;
  host::SetVirtualKey(host::kVkF1, true);
  gRunSounds.clear();
  EXPECT_EQ(s.CheckReplaySaveKeys(), 0);  // nothing in playback
  EXPECT_TRUE(gRunSounds.empty());
}

// A save that cannot be written: result 0 from the file action, the refusal
// sound, no close, an earlier file of the name untouched.
TEST_F(StageEnd, FailedReplaySaveKeepsTheRun) {
  SystemData.m_bReplay = 1;
  cSceneStage& s = Playing();
  Frame();
  ASSERT_FALSE(ReplayData.Empty());
  // A folder of that name cannot be replaced by a file.
  gShellHooks.fileDialog = [](int, uintptr_t wParam) -> int {
    return gFileDlgActions.saveReplay("user_data\\rpl4\\dir.rpl4_816", wParam ? 1 : 0);
  };
  std::filesystem::create_directories("user_data/rpl4/dir.rpl4_816");
  host::InvalidatePathCache();
  host::SetVirtualKey(host::kVkF1, true);
  gRunSounds.clear();
  EXPECT_EQ(s.CheckReplaySaveKeys(), 1);
  EXPECT_EQ(gRunSounds, (std::vector<int>{1, 3}));
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_TRUE(std::filesystem::is_directory("user_data/rpl4/dir.rpl4_816"));
}

}  // namespace play_stage_end_test
