/*
 * Holds, loads and saves the progress of a game and fits it to the project's settings.
 * FillSaveRules copies those settings into a cSaveRules, and the methods here read the global
 * SaveRules, so it has to be filled before lives, carried status, rankings or Normalize are used.
 * Load reads the parts in the order Save writes them, then supplies values for older versions,
 * pads short lists and normalises. At a stage clear StoreCarriedStatus puts the player's values
 * into m_vCarry, and RestoreCarriedStatus and RestoreCarriedValues bring them back. Clock access
 * goes through a replaceable source.
 */
#include "records/save_data.h"

#include <ctime>
#include <mutex>
#include <utility>

#include "core/text.h"
#include "records/project_paths.h"
#include "records/save_slots.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"
#include "records/user_file.h"
#include "records/world_map.h"

cSaveRules SaveRules;

void FillSaveRules(cSaveRules& rules, cSystemData& sys) {
  // Starts from the defaults, which also sets bProjectKnown back to true; a caller that wants it
  // false must set it afterwards.
  rules = cSaveRules{};
  rules.nChallengeStages = sys.m_nChallengeStages;
  for (int m = 0; m < kGameModes; ++m) {
    rules.vInitLives[m] = sys.m_vInitLives.At(m);
    rules.vUnlimitedLives[m] = sys.m_vUnlimitedLives.At(m);
    // A mode's list of ranking kinds may be shorter than kRankKinds; the kinds past its end count
    // as switched off.
    cModeFlags& mode = sys.m_vModeFlags.At(m);
    for (int k = 0; k < kRankKinds; ++k)
      rules.vRankKinds[m][k] = k < static_cast<int>(mode.m_vRankKinds.size()) ? mode.m_vRankKinds[k] : 0;
  }
  for (int g = 0; g < kCarryGroups; ++g) {
    rules.vCarryFlags[g] = sys.m_vCarryFlags.At(g);
    rules.vCarryDropFlags[g] = sys.m_vCarryDropFlags.At(g);
  }
  rules.bTestRetryRestore = sys.m_bTestRetryRestore;
  rules.bStoryRetryRestore = sys.m_bStoryRetryRestore;
  rules.bChallengeRetryRestore = sys.m_bChallengeRetryRestore;
  rules.bFreeRetryRestore = sys.m_bFreeRetryRestore;
}
cSaveData SaveData;
cSaveData SaveData_Rpl;
cSaveData SaveData_RplPrev;

const char* const kChallengeSavePath = DataPathTable[kPathChallengeSave];

namespace {

// Guards gTimeSource, which one thread may replace while another asks for the time.
std::mutex gTimeMutex;
std::function<cSysTime()> gTimeSource;

cSysTime RealLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &t);
  cSysTime st;
  st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
  st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
  st.wDay = static_cast<uint16_t>(t.tm_mday);
  st.wHour = static_cast<uint16_t>(t.tm_hour);
  st.wMinute = static_cast<uint16_t>(t.tm_min);
  // tm_sec can be 60 in a leap second; it is held at 59 so the block never shows a 60th second.
  st.wSecond = static_cast<uint16_t>(t.tm_sec > 59 ? 59 : t.tm_sec);
  st.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return st;
}

// Pads a list to at least n entries; longer lists are kept.
template <class V, class T>
void PadTo(V& v, size_t n, const T& value) {
  if (v.size() < n) v.resize(n, value);
}
}  // namespace

// ------------------------------------------------------------------ time

cSysTime GetLocalSysTime() {
  // The source is copied under the lock and called after it is released, so a slow source holds up
  // nobody and one that calls SetLocalTimeSource itself does not deadlock.
  std::function<cSysTime()> source;
  {
    std::lock_guard<std::mutex> lock(gTimeMutex);
    source = gTimeSource;
  }
  return source ? source() : RealLocalTime();
}

void SetLocalTimeSource(std::function<cSysTime()> source) {
  std::lock_guard<std::mutex> lock(gTimeMutex);
  gTimeSource = std::move(source);
}

void ReadSysTime(cReader& r, cSysTime& t) {
  // This is the order of the words in the file, the same as in WriteSysTime; the day of the week
  // stands between month and day.
  uint16_t* w[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
  for (uint16_t* p : w) *p = static_cast<uint16_t>(r.I16());
}

void WriteSysTime(cWriter& w, const cSysTime& t) {
  const uint16_t v[] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  for (uint16_t x : v) w.I16(static_cast<int16_t>(x));
}

// ------------------------------------------------------------ small records

void cSaveChara::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nCarryHp);
  f.Field(m_nCarrySp);
  f.Field(m_nCarryTime);
  f.Field(m_nCarryLife);
  f.Field(m_nCarryBgm);
}

// The embedded definition follows the base part, so it is read only once that part has loaded, and
// Save writes the two in the same order.
bool cSaveChara::Load(cReader& r) { return LoadBase(r) && m_Chara.Load(r); }

void cSaveChara::Save(cWriter& w) {
  SaveBase(w);
  m_Chara.Save(w);
}

void cStageScore::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strFile);
  // A record older than courses holds neither the key nor the course.
  if (nVersion >= 759) {
    f.String(m_strBase);
    f.Field(m_bCourse);
    f.Field(m_nCourseA);
    f.Field(m_nCourseB);
  }
  f.Field(m_nBest);
}

bool cStageScore::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Results are looked up by m_strBase alone. An older record has only the file name, which
  // becomes its key; without this GetStageResult would not find it by name.
  if (r.Older(759)) m_strBase = m_strFile;
  return true;
}

void cIntPair::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nFirst);
  f.Field(m_nSecond);
}

// ---------------------------------------------------------------- cSaveData

cSaveData::cSaveData() { NewGame(); }

// A field behind a version test is registered only for records of at least that version, so older
// files are read without it. A new field needs such a test too, or older files would be read out
// of step. Load sets the value of several of these fields where the file has none.
void cSaveData::RegisterFields(cFields& f, uint32_t nVersion) {
  f.Field(m_bCarried);
  f.Field(m_nMapX);
  f.Field(m_nMapY);
  f.Field(m_nWorldEntry);
  f.Field(m_nLap);
  f.String(m_strStageFile);
  if (nVersion >= 724) f.String(m_strStageBase);
  if (nVersion >= 758) {
    f.Field(m_bCourse);
    f.Field(m_nCourseA);
    f.Field(m_nCourseB);
  }
  f.Field(m_nStageNo);
  f.Field(m_nPartNo);
  f.Field(m_nLifeStart);
  f.Field(m_nLife);
  f.Field(m_nScore);
  f.Field(m_nResult1);
  f.Field(m_nResultTotal);
  f.Field(m_nResult2);
  f.Field(m_nResult3);
  if (nVersion >= 182) {
    f.Field(m_nResult4);
    f.Field(m_nResult5);
  }
  f.Field(m_bMultiPart);
  f.Field(m_nBgm);
  if (nVersion >= 166) f.Field(m_bBgmLoop);
  if (nVersion >= 194) f.Field(m_nWorldFlag1);
  if (nVersion >= 190) f.Field(m_bBackUncleared);
  if (nVersion >= 191) {
    f.Field(m_nPrevMapX);
    f.Field(m_nPrevMapY);
  }
  f.Field(m_nChallengeReach);
  f.Field(m_nSlot);
  if (nVersion >= 169) f.Field(m_bAutoSave);
  f.String(m_strPlayerName);
  f.Field(m_bRankView);
  f.Field(m_nRankKind);
  if (nVersion >= 678) {
    f.Field(m_bNextStart);
    f.Field(m_nNextStartX);
    f.Field(m_nNextStartY);
  }
  if (nVersion >= 679) f.Field(m_nNextStartDir);
}

bool cSaveData::Load(cReader& r) {
  // From here on the order must match Save exactly, as each list starts where the one before it
  // ended.
  if (!LoadBase(r)) return false;
  ReadSysTime(r, m_stSaveTime);
  if (!r.Older(501) && !LoadValueList(r, m_vCarried)) return false;
  if (!LoadRecordList(r, m_vCarry)) return false;
  if (!LoadRecordList(r, m_vScores)) return false;
  if (!LoadRecordList(r, m_vChallengeRecs)) return false;
  if (!LoadValueList(r, m_vStageFlags)) return false;
  if (!LoadValueList(r, m_vVars)) return false;
  if (!r.Ok()) return false;

  // Music in saves older than 166 loops; the other switches and counters added later start at 0.
  if (r.Older(166)) m_bBgmLoop = 1;
  if (r.Older(169)) m_bAutoSave = 0;
  if (r.Older(182)) m_nResult4 = m_nResult5 = 0;
  if (r.Older(190)) m_bBackUncleared = 0;
  if (r.Older(191)) m_nPrevMapX = m_nPrevMapY = 0;
  if (r.Older(194)) m_nWorldFlag1 = 0;
  // Older saves have no list of stored groups, so all 25 count as stored. In newer files a short
  // list is padded with 0 below, which means not stored.
  if (r.Older(501)) m_vCarried.assign(kCarryGroups, 1);

  // The runtime indexes these lists by constant (C1000 at index 1000, the 25
  // carry groups, player 0's carry entry, the flag of entry 0): a file with
  // shorter lists is padded, longer ones are kept.
  PadTo(m_vStageFlags, kStageFlags, 0);
  PadTo(m_vCarried, kCarryGroups, 0);
  if (m_vCarry.empty()) m_vCarry.resize(1);
  PadTo(m_vVars, kCommonVars, 0);
  PadTo(m_vVarsSnap, kCommonVars, 0);
  // Needs the padding above, since a file may hold an empty flag list. NewGame and StartNextLap
  // set the same flag.
  if (r.Older(804)) m_vStageFlags.At(0) = 1;

  Normalize();
  return true;
}

void cSaveData::Save(cWriter& w) {
  // Comes before SaveBase because it may change the map cell and the challenge reach, which are
  // registered fields, as well as the challenge list written further down.
  Normalize();
  SaveBase(w);
  WriteSysTime(w, m_stSaveTime);
  SaveValueList(w, m_vCarried);
  SaveRecordList(w, m_vCarry);
  SaveRecordList(w, m_vScores);
  SaveRecordList(w, m_vChallengeRecs);
  SaveValueList(w, m_vStageFlags);
  SaveValueList(w, m_vVars);
}

void cSaveData::NewGame() {
  // Clearing comes first, so that the sizes and starting values set below are the ones that
  // remain.
  Clear();
  m_vCarried.assign(kCarryGroups, 0);
  ResetSaveCharas(1);
  m_vStageFlags.assign(kStageFlags, 0);
  m_vStageFlags.At(0) = 1;
  m_vVars.assign(kCommonVars, 0);
  m_vScores.clear();
  m_vChallengeRecs.clear();
  m_nChallengeReach = 1;
  // Story slots count from 0, so -1 is none of them.
  m_nSlot = -1;
  m_strPlayerName = "aaa";
}

void cSaveData::ResetSaveCharas(int n) {
  // Emptied before it is resized: resize alone would keep the old status of the entries that stay.
  // A negative count gives an empty list.
  m_vCarry.clear();
  m_vCarry.resize(static_cast<size_t>(n < 0 ? 0 : n));
}

int cSaveData::SaveStory(int nSlot) {
  const std::string path = StorySlotPath(nSlot);
  // Set before the write, because Save puts this time into the file.
  m_stSaveTime = GetLocalSysTime();
  if (!SaveUserFile(*this, path.c_str())) return 0;
  CopySlotHeader(SaveSlots.At(nSlot), *this);
  return 1;
}

int cSaveData::LoadStory(int nSlot, const cLoadEnv* env) {
  const std::string path = StorySlotPath(nSlot);
  if (!LoadFromFile(path.c_str(), env)) {
    // Chosen from the list: the player is told why the game does not start.
    const bool bTooNew = !LastOpenResult().bMissing && LastOpenResult().bTooNew;
    ReportUnreadUserFile(path.c_str(), bTooNew);
    StageErrorBox(UnreadUserFileText(path.c_str(), bTooNew));
    return 0;
  }
  // The lives are fitted only after a successful load, to the project's present setting and not
  // the one in force when the game was saved.
  ApplyLivesRule(0);
  return 1;
}

int cSaveData::SaveChallenge() {
  return SaveUserFile(*this, kChallengeSavePath);
}

int cSaveData::LoadChallenge(const cLoadEnv* env) {
  if (!LoadUserFile(*this, kChallengeSavePath, env)) return 0;
  ApplyLivesRule(1);
  return 1;
}

// With unlimited lives off and 5 initial lives, a stored 999999 becomes 5, while a stored 3 stays
// 3. A mode outside the table changes nothing.
void cSaveData::ApplyLivesRule(int nMode) {
  if (nMode < 0 || nMode >= kGameModes) return;
  if (SaveRules.vUnlimitedLives[nMode]) {
    m_nLifeStart = kUnlimitedLives;
    m_nLife = kUnlimitedLives;
  } else if (m_nLife == kUnlimitedLives) {
    m_nLife = SaveRules.vInitLives[nMode];
  }
}

// Cuts the name down to a stem ending in a dot, to which a part number and extension can be
// joined. "cave-1.dat" gives "cave." and sets m_bMultiPart; "cave.dat" gives "cave." without it.
// m_strStageBase is the same stem with the course added, so courses of one file have separate
// keys.
void cSaveData::SetStageFile(const std::string& name, int bCourse, int nCourseA, int nCourseB) {
  m_bCourse = bCourse;
  m_nCourseA = nCourseA;
  m_nCourseB = nCourseB;
  m_bMultiPart = 0;
  std::string cut;
  bool bFound = false;
  // '-', '1' and '.' are never Shift-JIS trail bytes, so byte searches are safe.
  for (size_t i = name.size(); i >= 2; --i) {
    if (name[i - 2] == '-' && name[i - 1] == '1') {
      cut = name.substr(0, i - 2) + ".";
      m_bMultiPart = 1;
      bFound = true;
      break;
    }
  }
  if (!bFound) {
    // A name without a dot leaves an empty stem.
    const size_t dot = name.rfind('.');
    cut = dot == std::string::npos ? std::string() : name.substr(0, dot + 1);
  }
  m_strStageFile = cut;
  m_strStageBase = cut;
  AppendCourseSuffix(m_strStageBase, bCourse, nCourseA, nCourseB);
}

void AppendCourseSuffix(std::string& text, int bCourse, int nCourseA, int nCourseB) {
  if (!bCourse) return;
  // The dot is taken off and put back, so "cave." with course 2, 3 becomes "cave_c002_3.", while a
  // name without a dot just gets the suffix at its end.
  const bool bDot = !text.empty() && text.back() == '.';
  if (bDot) text.pop_back();
  std::string digits;
  NumToStr(digits, nCourseA, 3, 1, 0);
  text += "_c" + digits + "_" + StrF("%d", nCourseB);
  if (bDot) text += '.';
}

// Keeps one entry per base name and moves m_nResultTotal only by the gain. A best of 300 followed
// by 500 adds 200; a later 400 changes nothing. A stage seen for the first time gets an entry and
// adds its whole value.
void cSaveData::RecordStageResult(const std::string& file, const std::string& base, int bCourse, int nCourseA,
                                  int nCourseB, int nValue) {
  for (auto& score : m_vScores) {
    if (score.m_strBase != base) continue;
    if (score.m_nBest < nValue) {
      m_nResultTotal += nValue - score.m_nBest;
      score.m_nBest = nValue;
    }
    return;
  }
  cStageScore score;
  score.m_strFile = file;
  score.m_strBase = base;
  score.m_bCourse = bCourse;
  score.m_nCourseA = nCourseA;
  score.m_nCourseB = nCourseB;
  score.m_nBest = nValue;
  m_vScores.push_back(score);
  m_nResultTotal += nValue;
}

// Returns 0 both for a stage without an entry and for one whose best is 0.
int cSaveData::GetStageResult(const std::string& base) const {
  for (const auto& score : m_vScores) {
    if (score.m_strBase == base) return score.m_nBest;
  }
  return 0;
}

// Builds the total afresh from the entries FindWorld finds on the present world map. Results of
// other stages stay in m_vScores but no longer count, so the new total can differ from the one
// RecordStageResult kept.
void cSaveData::RecalcResultTotal() {
  int32_t total = 0;
  for (const auto& score : m_vScores) {
    if (WorldMapData.FindWorld(score.m_strFile, score.m_bCourse, score.m_nCourseA, score.m_nCourseB)) {
      total += score.m_nBest;
    }
  }
  m_nResultTotal = total;
}

void cSaveData::TakeRetrySnapshot() {
  m_vVarsSnap = m_vVars;
  m_nLifeSnap = m_nLife;
  m_nResult1Snap = m_nResult1;
}

// bAll comes first, then the editor test, then the mode, so in a test the mode's own setting is
// not consulted. m_nResult1 comes back in every case and is also the return value; lives come back
// only with bAll.
int cSaveData::RestoreRetrySnapshot(int bAll, int nMode, int bEditorTest) {
  bool bVars = bAll != 0;
  if (!bAll) {
    if (bEditorTest) bVars = SaveRules.bTestRetryRestore != 0;
    else if (nMode == 0) bVars = SaveRules.bStoryRetryRestore != 0;
    else if (nMode == 1) bVars = SaveRules.bChallengeRetryRestore != 0;
    else if (nMode == 2) bVars = SaveRules.bFreeRetryRestore != 0;
    else bVars = true;
  }
  if (bVars) {
    m_vVars = m_vVarsSnap;
    PadTo(m_vVars, kCommonVars, 0);  // a snapshot never taken restores zeros
  }
  if (bAll) m_nLife = m_nLifeSnap;
  m_nResult1 = m_nResult1Snap;
  return m_nResult1;
}

namespace {

// The definition fields of carry group g, from one definition to another
// (groups 4, 11, 12 and 22-24 carry play values, not definition fields).
void CopyCarryGroup(int g, cCharaDef& to, const cCharaDef& from) {
  // Serves both directions: from the player's definition to the carry entry when storing, and back
  // when restoring. A group without a case here copies nothing, so its value must be handled by
  // the callers.
  switch (g) {
    case 0:
      to.m_nGraphicNo = from.m_nGraphicNo;
      to.m_nGraphicKind = from.m_nGraphicKind;
      to.m_nGraphicCell = from.m_nGraphicCell;
      break;
    case 1: to.m_nAnimeSet = from.m_nAnimeSet; break;
    case 2: to.m_nZ = from.m_nZ; break;
    case 3: to.m_bTransparent = from.m_bTransparent; break;
    case 5: to.m_bFixDir = from.m_bFixDir; break;
    case 6: to.m_nFlight = from.m_nFlight; break;
    case 7: to.m_nInvincible = from.m_nInvincible; break;
    case 8: to.m_nScale = from.m_nScale; break;
    case 9: to.m_bScrollSync = from.m_bScrollSync; break;
    case 10:
      to.m_nViewKind = from.m_nViewKind;
      to.m_nViewRange = from.m_nViewRange;
      break;
    case 13: to.m_nMaxHP = from.m_nMaxHP; break;
    case 14: to.m_nMaxSP = from.m_nMaxSP; break;
    case 15: to.m_nBodyRect = from.m_nBodyRect; break;
    case 16: to.m_nBodyPower = from.m_nBodyPower; break;
    case 17: to.m_nBodyImpact = from.m_nBodyImpact; break;
    case 18: to.m_nDefence = from.m_nDefence; break;
    case 19: to.m_nImpactResist = from.m_nImpactResist; break;
    case 20: to.m_nStopEase = from.m_nStopEase; break;
    case 21: to.m_vFlow = from.m_vFlow; break;
    default: break;
  }
}

}  // namespace

void cSaveData::StoreCarriedStatus(int nPlayer, const cCharaDef& def, int nHp, int nSp, int nFx, int nFxMode,
                                   int bFxLoop, int nTimeLimit, int nLife, int nBgm) {
  // Set even if the project carries no group; the flags in m_vCarried then decide what a restore
  // brings back.
  m_bCarried = 1;
  cSaveChara& c = m_vCarry.At(nPlayer);
  for (int g = 0; g < kCarryGroups; ++g) {
    // A group not carried now is passed over, and keeps both its value and its flag from an
    // earlier clear.
    if (!SaveRules.vCarryFlags[g]) continue;
    switch (g) {
      case 4:
        c.m_Chara.m_nStartFx = static_cast<int16_t>(nFx);
        c.m_Chara.m_nStartFxMode = static_cast<int8_t>(nFxMode);
        c.m_Chara.m_bStartFxLoop = static_cast<uint8_t>(bFxLoop);
        break;
      case 11: c.m_nCarryHp = nHp; break;
      case 12: c.m_nCarrySp = nSp; break;
      case 22: c.m_nCarryTime = nTimeLimit; break;
      case 23: c.m_nCarryLife = nLife; break;
      case 24: c.m_nCarryBgm = nBgm; break;
      default: CopyCarryGroup(g, c.m_Chara, def); break;
    }
    // The flag belongs to the group and not to a player: once set, it holds for every entry of
    // m_vCarry.
    m_vCarried.At(g) = 1;
  }
}

void cSaveData::RestoreCarriedStatus(int nPlayer, cCharaDef& def, cStageData& stage) {
  if (!m_bCarried) return;
  const cSaveChara& c = m_vCarry.At(nPlayer);
  for (int g = 0; g < kCarryGroups; ++g) {
    // Only the stored flags count here, not SaveRules.vCarryFlags, so a group stored earlier comes
    // back even if the project no longer carries it. RestoreCarriedValues asks for both.
    if (!m_vCarried.At(g)) continue;
    switch (g) {
      case 0:
        CopyCarryGroup(g, def, c.m_Chara);
        if (def.m_nGraphicNo == 0) def.m_nGraphicNo = 1;  // the hero never goes without a picture
        break;
      case 4:
        def.m_nStartFx = c.m_Chara.m_nStartFx;
        def.m_nStartFxMode = c.m_Chara.m_nStartFxMode;
        def.m_bStartFxLoop = c.m_Chara.m_bStartFxLoop;
        break;
      case 11:
      case 12: break;  // HP and SP: RestoreCarriedValues
      case 22: stage.m_nTimeLimit = c.m_nCarryTime; break;
      case 23: m_nLife = c.m_nCarryLife; break;
      case 24: stage.m_nBgm = c.m_nCarryBgm; break;
      default: CopyCarryGroup(g, def, c.m_Chara); break;
    }
  }
}

// Values that are not carried are left as they were, so the caller passes in the normal starting
// HP and SP.
void cSaveData::RestoreCarriedValues(int nPlayer, int& nHp, int& nSp) const {
  if (!m_bCarried) return;
  const cSaveChara& c = m_vCarry.At(nPlayer);
  if (SaveRules.vCarryFlags[11] && m_vCarried.At(11)) nHp = c.m_nCarryHp;
  if (SaveRules.vCarryFlags[12] && m_vCarried.At(12)) nSp = c.m_nCarrySp;
}

void cSaveData::SetNextStart(int bOn, int x, int y, int nDir, int nHeroDir) {
  m_bNextStart = bOn ? 1 : 0;
  // Switching off leaves the old cell and facing in place; m_bNextStart says whether they count.
  if (!bOn) return;
  m_nNextStartX = x;
  m_nNextStartY = y;
  // Facing 2 is resolved now, while the hero's facing at the clear is known, so the stored value
  // is already final.
  m_nNextStartDir = nDir == 2 ? nHeroDir : nDir;
}

void cSaveData::ClearCarriedFlags() {
  for (int g = 0; g < kCarryGroups; ++g) {
    // Only the flag is dropped. The value stays in m_vCarry, but restores pass over it until
    // StoreCarriedStatus sets the flag again.
    if (SaveRules.vCarryDropFlags[g]) m_vCarried.At(g) = 0;
  }
}

void cSaveData::StartNextLap() {
  ++m_nLap;
  // Fill keeps the length of the list, so the flag of entry 0 can be set right after it.
  // Variables, scores and carried status go on into the new lap.
  m_vStageFlags.Fill(0);
  m_vStageFlags.At(0) = 1;
  m_nMapX = WorldMapData.m_nStartX;
  m_nMapY = WorldMapData.m_nStartY;
}

// Moves m_nRankKind by n places among the kinds enabled for the mode, wrapping at both ends. With
// kinds 0, 2 and 4 enabled and 0 chosen, n = 1 gives 2 and n = -1 gives 4. With n = 0 an enabled
// kind stays and a disabled one moves up to the next enabled.
void cSaveData::StepRankingKind(int nMode, int n) {
  if (nMode < 0 || nMode >= kGameModes) return;
  const int* flags = SaveRules.vRankKinds[nMode];
  bool bAny = false;
  for (int k = 0; k < kRankKinds; ++k) bAny = bAny || flags[k] != 0;
  // With no kind enabled the search loops below would never end.
  if (!bAny) return;
  // The range test comes before the array read because m_nRankKind is loaded from a file and may
  // lie outside the table.
  auto enabled = [&](int k) { return k >= 0 && k < kRankKinds && flags[k] != 0; };
  auto step = [](int k, int d) {
    k += d;
    if (k < 0) return kRankKinds - 1;
    if (k >= kRankKinds) return 0;
    return k;
  };
  int k = m_nRankKind;
  if (n == 0) {
    while (!enabled(k)) k = step(k, 1);
  } else {
    const int d = n > 0 ? 1 : -1;
    int nEnabled = 0;
    for (int j = 0; j < kRankKinds; ++j) nEnabled += enabled(j) ? 1 : 0;
    // After the first step the walk cycles over the enabled kinds.
    const int64_t nSteps = n > 0 ? static_cast<int64_t>(n) : -static_cast<int64_t>(n);
    // Large counts are cut to at most one round. With three kinds enabled, n = 7 gives 1 + 6 % 3 =
    // 1 step, the same place as seven steps. The first step is kept apart because the starting
    // kind may be disabled and so not part of the cycle. In 64 bits the lowest int can be negated
    // without overflow.
    const int64_t nTimes = 1 + (nSteps - 1) % nEnabled;
    for (int64_t i = 0; i < nTimes; ++i) {
      do k = step(k, d);
      while (!enabled(k));
    }
  }
  m_nRankKind = k;
}

void cSaveData::ResetStageCounters() {
  m_nResult1 = m_nResult2 = m_nResult3 = m_nResult4 = m_nResult5 = 0;
}

void cSaveData::Normalize() {
  // Without a project the map size and stage count mean nothing, and going on would cut down the
  // save's own data.
  if (!SaveRules.bProjectKnown) return;
  // Compared unsigned: a negative cell is off the map too.
  if (static_cast<uint32_t>(m_nMapX) >= static_cast<uint32_t>(WorldMapData.m_nWidth)) m_nMapX = WorldMapData.m_nStartX;
  if (static_cast<uint32_t>(m_nMapY) >= static_cast<uint32_t>(WorldMapData.m_nHeight)) m_nMapY = WorldMapData.m_nStartY;
  const int nStages = SaveRules.nChallengeStages < 0 ? 0 : SaveRules.nChallengeStages;
  // The list gets exactly one record per challenge stage: with 10 stages, a list of 12 loses its
  // last two and a list of 8 gains two fresh ones.
  m_vChallengeRecs.resize(static_cast<size_t>(nStages));
  // Capped at the number of stages, so it is 0 at most in a project without challenge stages.
  if (m_nChallengeReach > nStages) m_nChallengeReach = nStages;
}

std::string StorySlotPath(int nSlot) {
  std::string num;
  NumToStr(num, nSlot + 1, 2, 1, 0);
  return StrF("%s%s.dat", DataPathTable[kPathStoryPrefix], num.c_str());
}
