#pragma once
// The progress of one game (cSaveData): map position, stage, lives, results,
// the common variables C1-C1000, per-stage flags, best results, the status the
// players carry between stages and the retry snapshot. The story saves
// (user_data\story\StoryNN.dat), the challenge save and every replay hold it.
#include <cstdint>
#include <functional>
#include <string>

#include "records/chara_def.h"
#include "core/containers.h"
#include "records/record.h"

class cStageData;
class cWorldEntry;

// The platform's date and time block: eight little-endian 16-bit words, day of
// week 0 = Sunday. Stored raw in saves.
struct cSysTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};
// The local time now; tests and headless runs replace the source.
cSysTime GetLocalSysTime();
void SetLocalTimeSource(std::function<cSysTime()> source);  // nullptr: the real clock
void ReadSysTime(cReader& r, cSysTime& t);
void WriteSysTime(cWriter& w, const cSysTime& t);

constexpr int kCarryGroups = 25;
constexpr int kCommonVars = 1001;  // index 0 is no variable; C1-C1000 at 1-1000
constexpr int kStageFlags = 1000;
constexpr int kRankKinds = 5;
constexpr int kGameModes = 4;  // story, challenge, stage file, replay playback

// The life count that stands for lives that never run out.
inline constexpr int32_t kUnlimitedLives = 999999;

// What the save record takes from the project's system data. The project
// loader fills it (FillSaveRules) as soon as System.dat is read.
struct cSaveRules {
  int nChallengeStages = 0;
  int vInitLives[kGameModes] = {5, 5, 5, 5};
  int vUnlimitedLives[kGameModes] = {0, 0, 0, 0};
  int vCarryFlags[kCarryGroups] = {};      // groups a clear stores
  int vCarryDropFlags[kCarryGroups] = {};  // groups forgotten when a life is lost
  int vRankKinds[kGameModes][kRankKinds] = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
  int bTestRetryRestore = 0;
  int bStoryRetryRestore = 0;
  int bChallengeRetryRestore = 0;
  int bFreeRetryRestore = 0;
  // False where the project is not known (a tool given a save alone): the
  // world map and the challenge stages a save is normalised against are then
  // not there, so a loaded or written save keeps its stored cells and records.
  bool bProjectKnown = true;
};
extern cSaveRules SaveRules;
class cSystemData;
// The rules of `sys`: challenge stages, lives, carry flags, ranking kinds and
// retry switches. Short lists of a damaged file go through the checked access.
void FillSaveRules(cSaveRules& rules, cSystemData& sys);

// The carried status of one player: HP, SP, time limit, lives and music, and
// the definition fields of the other carry groups in an embedded definition
// (stored after the base part in its own layout, read with its full checks).
class cSaveChara : public cRecord {
 public:
  cSaveChara() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  int32_t m_nCarryHp = 0;    // group 11
  int32_t m_nCarrySp = 0;    // group 12
  int32_t m_nCarryTime = 0;  // group 22
  int32_t m_nCarryLife = 0;  // group 23
  int32_t m_nCarryBgm = 0;   // group 24
  cCharaDef m_Chara;         // the other groups
};

// The best result of one stage, keyed by its base name.
class cStageScore : public cRecord {
 public:
  cStageScore() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  std::string m_strFile;
  std::string m_strBase;  // from version 759, with the course
  int32_t m_bCourse = 0;
  int32_t m_nCourseA = 0;
  int32_t m_nCourseB = 0;
  int32_t m_nBest = 0;
};

class cIntPair : public cRecord {
 public:
  cIntPair() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_nFirst = 0;   // challenge: 1 once cleared
  int32_t m_nSecond = 0;  // challenge: the best result
};

class cSaveData : public cRecord {
 public:
  cSaveData();  // a new game
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  void NewGame();
  void ResetSaveCharas(int n);

  // Story slots 0-98 and the challenge save. Loads keep the record untouched on
  // failure. SaveStory marks the slot used only after a successful write;
  // a failed save is told (report log and error box) and keeps the old file.
  int SaveStory(int nSlot);
  int LoadStory(int nSlot, const cLoadEnv* env = nullptr);
  int SaveChallenge();
  int LoadChallenge(const cLoadEnv* env = nullptr);
  // Unlimited lives of the mode, or the initial lives in place of a stored 999999.
  void ApplyLivesRule(int nMode);

  void SetStageFile(const std::string& name, int bCourse, int nCourseA, int nCourseB);
  void RecordStageResult(const std::string& file, const std::string& base, int bCourse, int nCourseA, int nCourseB,
                         int nValue);
  int GetStageResult(const std::string& base) const;
  void RecalcResultTotal();

  void TakeRetrySnapshot();
  // bAll restores lives too; otherwise the variables come back as the retry
  // setting of the mode says (nMode 3, replay playback, always).
  int RestoreRetrySnapshot(int bAll, int nMode, int bEditorTest);
  // Stage clear: for every group the project carries, the player's values
  // into its entry of m_vCarry (fx: the hero's running character effect).
  void StoreCarriedStatus(int nPlayer, const cCharaDef& def, int nHp, int nSp, int nFx, int nFxMode, int bFxLoop,
                          int nTimeLimit, int nLife, int nBgm);
  // Stage start: every stored group back into the hero's placed definition,
  // the stage (time limit, music) and the lives.
  void RestoreCarriedStatus(int nPlayer, cCharaDef& def, cStageData& stage);
  // HP and SP of a stored player, for the groups both carried and stored.
  void RestoreCarriedValues(int nPlayer, int& nHp, int& nSp) const;
  void ClearCarriedFlags();
  // The stage-clear command's start of the next stage: on, cell (x, y) and
  // facing nDir (2: the hero's facing at the clear, nHeroDir); off clears it.
  void SetNextStart(int bOn, int x, int y, int nDir, int nHeroDir);
  void StartNextLap();
  void StepRankingKind(int nMode, int n);
  void ResetStageCounters();
  void Normalize();

  // Registered fields.
  int32_t m_bCarried = 0;
  int32_t m_nMapX = 0;
  int32_t m_nMapY = 0;
  int32_t m_nWorldEntry = 0;
  int32_t m_nLap = 0;
  std::string m_strStageFile;
  std::string m_strStageBase;  // from version 724
  int32_t m_bCourse = 0;       // the course: from version 758
  int32_t m_nCourseA = 0;
  int32_t m_nCourseB = 0;
  int32_t m_nStageNo = 0;
  int32_t m_nPartNo = 0;
  int32_t m_nLifeStart = 0;
  int32_t m_nLife = 0;
  int32_t m_nScore = 0;
  int32_t m_nResult1 = 0;
  int32_t m_nResultTotal = 0;
  int32_t m_nResult2 = 0;
  int32_t m_nResult3 = 0;
  int32_t m_nResult4 = 0;  // from version 182
  int32_t m_nResult5 = 0;  // from version 182
  int32_t m_bMultiPart = 0;
  int32_t m_nBgm = 0;
  int32_t m_bBgmLoop = 0;        // from 166
  int32_t m_nWorldFlag1 = 0;     // from 194
  int32_t m_bBackUncleared = 0;  // from 190
  int32_t m_nPrevMapX = 0;       // from 191
  int32_t m_nPrevMapY = 0;       // from 191
  int32_t m_nChallengeReach = 0;
  int32_t m_nSlot = 0;
  int32_t m_bAutoSave = 0;  // from 169
  std::string m_strPlayerName;
  int32_t m_bRankView = 0;
  int32_t m_nRankKind = 0;
  int32_t m_bNextStart = 0;      // from 678
  int32_t m_nNextStartX = 0;     // from 678
  int32_t m_nNextStartY = 0;     // from 678
  int32_t m_nNextStartDir = 0;   // from 679

  // Stored after the base part.
  cSysTime m_stSaveTime;
  cVector<int32_t> m_vCarried;  // from version 501
  cVector<cSaveChara> m_vCarry;
  cVector<cStageScore> m_vScores;
  cVector<cIntPair> m_vChallengeRecs;
  cVector<int32_t> m_vStageFlags;
  cVector<int32_t> m_vVars;

  // The retry snapshot (not stored).
  cVector<int32_t> m_vVarsSnap;
  int32_t m_nLifeSnap = 0;
  int32_t m_nResult1Snap = 0;
};

// "_c", the first course number as three digits, "_", the second; a trailing
// "." moves behind the suffix. Nothing without the course flag.
void AppendCourseSuffix(std::string& text, int bCourse, int nCourseA, int nCourseB);

// "user_data\story\Story01.dat" for slot 0 ... "Story99.dat" for slot 98.
std::string StorySlotPath(int nSlot);
extern const char* const kChallengeSavePath;

extern cSaveData SaveData;          // the game in progress
extern cSaveData SaveData_Rpl;      // the start of the recorded attempt
extern cSaveData SaveData_RplPrev;  // the start of the previous attempt
