// The end of a stage and of a character's life in a frame: the defeat and
// the sweep of the defeated, the totals of a cleared stage with its extra
// lives, the ranking places and their registration, and what the clear leads
// to (the next part, the world map, the stage select, the title, or the same
// stage again).
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/app_init.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "core/path.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "host/sleep.h"
#include "play/pause_loop.h"
#include "play/scene_stage.h"
#include "play/stage_lists.h"
#include "records/option_data.h"
#include "records/project_paths.h"
#include "records/ranking_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace {

constexpr int kMaxLives = 99;
constexpr int kMaxNotices = 99;
constexpr int32_t kMaxTotal = 2147483647;

bool TestPlay() { return bTestPlay.load(std::memory_order_acquire) != 0; }
bool EditorBoot() { return bEditorBoot.load(std::memory_order_acquire) != 0; }

// Totals saturate instead of wrapping: a long run never turns negative.
void AddTotal(int32_t& total, int64_t value) {
  total = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(total) + value, -kMaxTotal, kMaxTotal));
}

// The folder part of a path (with its separator), "" for none.
std::string FolderOf(const std::string& path) {
  std::string name = path;
  PathStripDir(name);
  return path.substr(0, path.size() - name.size());
}

}  // namespace

void cSceneStage::AddStageTotals() {
  const int32_t old = SaveData.m_nResult1;
  AddTotal(SaveData.m_nResult1, SaveData.m_nScore);
  if (!m_bNoTimeLimit) AddTotal(SaveData.m_nResult2, m_nTimeLimit);
  AddTotal(SaveData.m_nResult3, m_nPlayTime);
  if (!Players.empty()) {
    AddTotal(SaveData.m_nResult4, Players.front().m_nHP);
    AddTotal(SaveData.m_nResult5, Players.front().m_nSP);
  }

  const int step = SystemData.m_nExtraLifeScore;
  if (SaveData.m_nLife == kUnlimitedLives || !SystemData.m_bExtraLife || step == 0) return;
  // The lives stop at 99, and so do the notices, which cannot be skipped.
  const int64_t lives = static_cast<int64_t>(SaveData.m_nResult1) / step - static_cast<int64_t>(old) / step;
  const int n = static_cast<int>(std::clamp<int64_t>(lives, 0, kMaxNotices));
  for (int i = 0; i < n; ++i) {
    if (SaveData.m_nLife < kMaxLives) ++SaveData.m_nLife;
    RequestSound(15);
    m_MesWindows.emplace_back(ExtraLifeNoticeArgs(Players.empty() ? 0 : Players.front().m_nSerial));
    const cMesWindow* notice = &m_MesWindows.back();
    SetPauseWait(4, 0, 30, 0);
    const int ended = WaitPause(*this);
    // A draw may have ended the window already: it goes by identity.
    for (auto it = m_MesWindows.begin(); it != m_MesWindows.end(); ++it) {
      if (&*it == notice) {
        it->ReleaseSurface();
        m_MesWindows.erase(it);
        break;
      }
    }
    if (!ended) return;  // closing: no further notice
    while (!bAppActive.load(std::memory_order_acquire)) {
      if (PlayQuitRequested(*this)) {
        PostMainWindow(WM_CLOSE, 0, 0);
        return;
      }
      host::SleepMs(1);
    }
  }
}

void cSceneStage::EndStage() {
  RequestSound(14);
  AddStageTotals();
  m_bRankEntered = 0;
  m_bRankPossible = 0;
  m_vRankPlace.assign(kRankLists, -1);
  m_vResult.resize(kRankLists);
  m_bResultReady = 0;
  // A stage of several parts is ranked once, at the clear of its last part,
  // with the totals that ran on through all of them. An earlier part ends
  // here with no results: its clear screen shows no results box (the values
  // it would hold are not this clear's).
  if (!TestPlay() && !(SceneMgr.m_bRanking && IsLastPart(m_nNextPart))) return;
  m_vResult = {SaveData.m_nResult1, SaveData.m_nResult2, SaveData.m_nResult3, SaveData.m_nResult4,
               SaveData.m_nResult5};
  m_bResultReady = 1;
  if (EditorBoot()) return;
  const int genre = SceneMgr.m_nGenre;
  if (genre < 0 || genre >= static_cast<int>(SystemData.m_vModeFlags.size())) return;
  const auto& modeKinds = SystemData.m_vModeFlags.At(genre).m_vRankKinds;
  for (int k = 0; k < kRankLists; ++k) {
    const bool mode = k < static_cast<int>(modeKinds.size()) && modeKinds[static_cast<size_t>(k)] != 0;
    const bool stage = k < static_cast<int>(StageData.m_vRankKinds.size()) && StageData.m_vRankKinds.At(k) != 0;
    if (!mode || !stage || k >= static_cast<int>(RankingData.m_vLists.size())) continue;
    m_vRankPlace[static_cast<size_t>(k)] = RankingData.m_vLists.At(k).GetRankPos(m_vResult[static_cast<size_t>(k)]);
    if (m_vRankPlace[static_cast<size_t>(k)] != -1) m_bRankPossible = 1;
  }
}

int cSceneStage::GetNextPartFile(std::string& name, int nPart) {
  name.clear();
  if (!SaveData.m_bMultiPart || nPart == 0) return 0;
  const char* ext = FileExtTable[1];
  // Names without their final point; an empty one names no file at all.
  std::string base = m_strNextPart.empty() ? SaveData.m_strStageFile : m_strNextPart;
  if (base.empty()) return 0;
  base.pop_back();
  if (base.empty()) return 0;
  const std::string file = m_strNextPart.empty() ? StrF("%s-%d.%s", base.c_str(), nPart, ext)
                                                 : StrF("%s.%s", base.c_str(), ext);
  // A world's or a course's stage is named bare and its parts lie beside the
  // stage in play; a stage file chosen from the title is named with its
  // folder, which must not be put in front a second time. An explicit name
  // is always taken beside the stage in play.
  const bool named = m_strNextPart.empty() && base.find_first_of("\\/") != std::string::npos;
  std::string found;
  if (FindVersionFileStr(found, named ? file : FolderOf(StageData.m_strLoadPath) + file, ext)) {
    name = found;
    return 1;
  }
  return 0;
}

int cSceneStage::IsLastPart(int nPart) {
  std::string name;
  return GetNextPartFile(name, nPart) ? 0 : 1;
}

int cSceneStage::DefeatChara(cChara& chara) {
  const int r = KillChara(chara);
  if (r == 1) {
    EndStage();
    m_nState = 4;
  } else if (r == 2 && !Players.empty()) {
    RequestSound(8);
    if (KillHero(Players.front()) == 1) {
      EndStage();
      m_nState = 4;
    }
  }
  return r;
}

int cSceneStage::SweepDefeated() {
  m_bHpChanged = 0;
  if (!Players.empty()) {
    cHero& hero = Players.front();
    if (!hero.m_bDead && hero.m_nHP <= 0) {
      RequestSound(8);
      if (KillHero(hero) == 1) {
        EndStage();
        m_nState = 4;
      }
      return 1;
    }
  }
  auto find = [](int serial) {
    return std::find_if(Charas.begin(), Charas.end(), [serial](const cStageChara& c) { return c.m_nSerial == serial; });
  };
  for (auto it = Charas.begin(); it != Charas.end();) {
    if (it->m_bVanish) {
      it = RemoveChara(it);
      continue;
    }
    if (it->m_bDead || it->m_nHP > 0) {
      ++it;
      continue;
    }
    // The death runs flows that may add or remove characters, this one
    // included: it is found again by serial afterwards.
    const int serial = it->m_nSerial;
    const int r = DefeatChara(*it);
    it = find(serial);
    if (SystemData.m_bKeepDefeated) {
      if (r == 1) {
        if (it != Charas.end()) RemoveChara(it);
        return 1;
      }
      RequestSound(9);
      if (it != Charas.end()) ++it;
    } else if (it != Charas.end()) {
      it = RemoveChara(it);
    }
    if (r != 0) return 1;
    // The walk goes on from the start when the character is gone: those
    // already seen are dead or removed, so nothing is defeated twice.
    if (it == Charas.end()) it = Charas.begin();
  }
  return 0;
}

int cSceneStage::ClearStage() {
  if (StageData.m_bCarryOut) {
    int player = 0;
    for (cHero& hero : Players) {
      SaveData.StoreCarriedStatus(player++, hero.m_Def, hero.m_nHP, hero.m_nSP, hero.m_FxRun.m_nEffect,
                                  hero.m_FxRun.m_nRunMode, hero.m_FxRun.m_bLoop, m_nTimeLimit, SaveData.m_nLife,
                                  SaveData.m_nBgm);
    }
  }
  const int savedPart = SaveData.m_nPartNo;
  // The next part of a multi-part stage, when there is one and it loads.
  auto loadNextPart = [this]() {
    if (!SaveData.m_bMultiPart || m_nNextPart == 0) return false;
    SaveData.m_nPartNo = m_nNextPart;
    std::string name;
    if (!GetNextPartFile(name, m_nNextPart)) return false;
    if (!LoadStageFile(name.c_str(), 0, &StageData_Org, &ProjectEnv)) return false;
    ReplayData.Clear();
    ReplayData_Prev.Clear();
    return true;
  };
  switch (SceneMgr.m_nPlayMode) {
    case 0:
    case 1: {
      if (loadNextPart()) return kSceneStage;
      const int no = SaveData.m_nStageNo;
      if (no >= 0 && no < static_cast<int>(SaveData.m_vStageFlags.size())) SaveData.m_vStageFlags.At(no) = 1;
      SaveData.RecordStageResult(SaveData.m_strStageFile, SaveData.m_strStageBase, SaveData.m_bCourse,
                                 SaveData.m_nCourseA, SaveData.m_nCourseB, SaveData.m_nResult1);
      const cWorldEntry* entry = WorldMapData.EntryOfNumber(SaveData.m_nWorldEntry);
      switch (entry ? entry->m_nClearAction : WORLD_CLEAR_NONE) {
        case WORLD_CLEAR_NEXT_LAP:
          SaveData.StartNextLap();
          SaveData.m_nPartNo = savedPart;
          return kSceneWorldMap;
        case WORLD_CLEAR_TITLE:
          MenuCursor.Current()->nRow = SceneMgr.m_nPlayMode;
          return kSceneTitle;
        default:
          SaveData.m_nPartNo = savedPart;
          return kSceneWorldMap;
      }
    }
    case 2: {
      if (loadNextPart()) return kSceneStage;
      const int n = SaveData.m_nStageNo - 1;
      if (n >= 0 && n < static_cast<int>(SaveData.m_vChallengeRecs.size())) {
        cIntPair& rec = SaveData.m_vChallengeRecs.At(n);
        rec.m_nFirst = 1;
        if (SaveData.m_nResult1 > rec.m_nSecond) {
          AddTotal(SaveData.m_nResultTotal, static_cast<int64_t>(SaveData.m_nResult1) - rec.m_nSecond);
          rec.m_nSecond = SaveData.m_nResult1;
        }
      }
      if (SaveData.m_nChallengeReach <= SaveData.m_nStageNo)
        SaveData.m_nChallengeReach = std::min(SaveData.m_nStageNo + 1, SystemData.m_nChallengeStages);
      SaveData.SaveChallenge();  // a failed write is told in a box
      SaveData.m_nPartNo = savedPart;
      return kSceneStageSelect;
    }
    case 3:
      if (SaveData.m_bMultiPart && !TestPlay()) {
        if (loadNextPart()) return kSceneStage;
        SaveData.m_nPartNo = savedPart;
        return kSceneTitle;
      }
      SaveData.m_bNextStart = 0;
      return kSceneStage;
    case 4:
      SaveData.RestoreRetrySnapshot(1, SceneMgr.m_nGenre, 0);
      return kSceneStage;
    default:
      return kSceneStage;
  }
}

void cSceneStage::EnterRanking() {
  if (!SceneMgr.m_bRanking || !m_bRankPossible || m_bRankEntered) return;
  const int mode = OptionData.m_nRankMode;
  if (mode == 0 || mode == 2) {
    m_strRankName = SaveData.m_strPlayerName;
    // The window thread runs the name dialog over the frozen frame; a close
    // meanwhile answers it as cancelled and the preset name stays. The entry
    // goes on whatever the answer: a run without a person (headless, no
    // scripted answer) has its dialog cancelled at once, so its ranking is
    // written under the preset name without a prompt being seen.
    bNameDlgDone.store(0, std::memory_order_release);
    SendMainWindow(WM_USER + 1, 0, 0);
    WaitDoneFlag(bNameDlgDone);
    SaveData.m_strPlayerName = m_strRankName;
  } else {
    m_strRankName = OptionData.m_strName;
  }
  RequestSound(16);
  for (int k = 0; k < kRankLists && k < static_cast<int>(m_vRankPlace.size()); ++k) {
    if (m_vRankPlace[static_cast<size_t>(k)] != -1 && k < static_cast<int>(RankingData.m_vLists.size()))
      RankingData.m_vLists.At(k).AddScore(m_strRankName, m_vResult[static_cast<size_t>(k)]);
  }
  RankingData.SaveFile(SceneMgr.m_nGenre, SaveData.m_strStageFile, SaveData.m_bCourse, SaveData.m_nCourseA,
                       SaveData.m_nCourseB);
  m_bRankEntered = 1;
  WaitRanking(*this);
}
