/*
 * Loads, saves and checks the project settings, whose layout depends on the version of the file
 * being read. RegisterFields lays out the plain values and LoadLists reads the lists; the loaded
 * members are then upgraded if the file is older, lengthened where needed and checked, in that
 * order. The music row count given to Validate is remembered in the object, so that a later Save
 * repeats the check.
 */
#include "records/system_data.h"

#include "records/list_io.h"
#include "records/load_env.h"

cSystemData SystemData;

cSystemData::cSystemData() { SetDefaults(); }

// The calls follow the order of the values in the file, not that of the version numbers. Moving a
// line, or adding a field without its own version test, shifts everything read after it from
// existing files.
void cSystemData::RegisterFields(cFields& f, uint32_t v) {
  f.String(m_strTitle);
  if (v >= 185) f.Field(m_bExtraLife);
  f.Field(m_nExtraLifeScore);
  f.Field(m_bPauseHideField);
  f.Field(m_bIconLetters);
  if (v >= 205) f.Field(m_nFontFace);
  if (v >= 170) f.Field(m_bCenterChars);
  if (v >= 113) f.Field(m_bKeepTestFlows);
  if (v >= 184) f.Field(m_bReplay);
  if (v >= 157) f.Field(m_bTitleMenuCentre);
  f.Field(m_bStoryKeepLives);
  if (v >= 191) {
    f.Field(m_bStoryContinue);
    f.Field(m_bStoryShowLives);
  }
  f.Field(m_nChallengeStages);
  f.Field(m_bChallengeAllOpen);
  if (v >= 167) {
    f.Field(m_bStoryShowScore);
    f.Field(m_bStoryShowTotal);
  }
  if (v >= 188) f.Field(m_bStoryRetryRestore);
  if (v >= 224) f.Field(m_bStoryPauseRetry);
  if (v >= 167) {
    f.Field(m_bChallengeShowHigh);
    f.Field(m_bChallengeShowTotal);
  }
  if (v >= 188) f.Field(m_bChallengeRetryRestore);
  if (v >= 224) f.Field(m_bChallengePauseRetry);
  if (v >= 188) f.Field(m_bFreeRetryRestore);
  if (v >= 192) f.Field(m_bTestRetryRestore);
  if (v >= 187) {
    f.Field(m_nColorMode);
    f.Field(m_byTransR);
    f.Field(m_byTransG);
    f.Field(m_byTransB);
  }
  if (v >= 214) f.Field(m_bNoScrollSync);
  // Versions 221 to 259 have a value here that no member keeps, and it is skipped so that the next
  // fields line up: 259 discards it, 260 reads nothing on this line or the next, and 261 reads
  // m_bOldScaleShift.
  if (v >= 221 && v < 260) f.Discard(4);
  if (v >= 261) f.Field(m_bOldScaleShift);
  if (v >= 272) f.Field(m_bKeepDefeated);
  if (v >= 287) f.Field(m_bCharaBlend);
  if (v >= 515) f.Field(m_nPalCycleStep);
  if (v >= 289) f.Field(m_bPalCycle);
  if (v >= 757) f.Field(m_bStoryPauseMap);
  if (v >= 525) f.Field(m_bOldTrigger525);
  if (v >= 555) f.Field(m_bOldShot555);
  if (v >= 637) f.Field(m_bOldBlockSet);
  if (v >= 669) f.Field(m_bOld669);
  if (v >= 677) f.Field(m_bOldFloor);
  if (v >= 695) f.Field(m_bOldMoveTime);
  if (v >= 696) f.Field(m_bOld696);
  if (v >= 697) f.Field(m_bOldActivity);
  if (v >= 721) f.Field(m_bOldWarp);
  if (v >= 728) f.Field(m_bOldCharge);
  if (v >= 733) f.Field(m_bOldRange);
  if (v >= 744) f.Field(m_bOldTrigger744);
  if (v >= 749) f.Field(m_bOldJump);
  if (v >= 752) f.Field(m_bOldExpr);
  if (v >= 763) {
    f.Field(m_bOldBodyHitFlows);
    f.Field(m_bOldHitSound);
  }
  if (v >= 768) f.Field(m_bOldPlacement);
  if (v >= 773) f.Field(m_bOldStraight773);
  if (v >= 781) f.Field(m_bOldHeadBump);
  if (v >= 782) f.Field(m_bOldRange782);
  if (v >= 783) f.Field(m_bOldStraight783);
  if (v >= 793) f.Field(m_bOldGroundStick);
  if (v >= 805) f.Field(m_bOldTurnMove);
  if (v >= 808) f.Field(m_bOldSolidPush);
  // The lower version number comes last because these two values end the plain fields: a version
  // 700 file goes from m_bOldActivity straight to them.
  if (v >= 670) {
    f.Field(m_nAutoDepthD3D);
    f.Field(m_nAutoDepthDD);
  }
}

namespace {

// The lists of records start from these prototypes; the lists a version lacks
// keep what they held (the defaults of a new project).
bool LoadLists(cSystemData& s, cReader& r) {
  const uint32_t v = r.Version();
  if (!LoadValueList(r, s.m_vCarryFlags)) return false;
  if (v >= 501 && !LoadValueList(r, s.m_vCarryDropFlags)) return false;
  if (!LoadRecordList(r, s.m_vStatusItems)) return false;
  if (!LoadValueList(r, s.m_vInitLives)) return false;
  if (v >= 191 && !LoadValueList(r, s.m_vUnlimitedLives)) return false;
  if (v >= 186 && !LoadRecordList(r, s.m_vModeFlags)) return false;
  if (!LoadStringList(r, s.m_vTexts)) return false;
  if (!LoadStringList(r, s.m_vSoundFiles)) return false;
  if (!LoadValueList(r, s.m_vMusic)) return false;
  if (v >= 202 && !LoadValueList(r, s.m_vMusicLoop)) return false;
  if (!LoadRecordList(r, s.m_vTitleMenu)) return false;
  if (!LoadRecordList(r, s.m_vWorldMenu)) return false;
  if (!LoadRecordList(r, s.m_vOptionMenu)) return false;
  if (v >= 674 && !LoadStringList(r, s.m_vRankEntryModes)) return false;
  return LoadRecordList(r, s.m_vIniKeys);
}

}  // namespace

bool cSystemData::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadLists(*this, r)) return false;
  if (r.Older(nFileVersion)) Upgrade(r.Version());
  MendLengths();
  const cLoadEnv& env = EnvOf(r.Env());
  // Runs after MendLengths, so music slots filled in there are checked as well. Without a database
  // the slots stay as they are and m_nValidateRows is not touched.
  if (env.bHasDatabase) Validate(env.nBgm);
  return r.Ok();
}

void cSystemData::Save(cWriter& w) {
  // The initial -1 means that no Validate has run yet; the music slots are then written unchecked.
  if (m_nValidateRows >= 0) Validate(m_nValidateRows);
  SaveBase(w);
  // The lists go out with no version tests, in the order LoadLists takes them from a file that has
  // them all.
  SaveValueList(w, m_vCarryFlags);
  SaveValueList(w, m_vCarryDropFlags);
  SaveRecordList(w, m_vStatusItems);
  SaveValueList(w, m_vInitLives);
  SaveValueList(w, m_vUnlimitedLives);
  SaveRecordList(w, m_vModeFlags);
  SaveStringList(w, m_vTexts);
  SaveStringList(w, m_vSoundFiles);
  SaveValueList(w, m_vMusic);
  SaveValueList(w, m_vMusicLoop);
  SaveRecordList(w, m_vTitleMenu);
  SaveRecordList(w, m_vWorldMenu);
  SaveRecordList(w, m_vOptionMenu);
  SaveStringList(w, m_vRankEntryModes);
  SaveRecordList(w, m_vIniKeys);
}

void cSystemData::Validate(int32_t nBgmRows) {
  m_nValidateRows = nBgmRows;
  for (auto& m : m_vMusic) {
    // The casts let one test catch negatives too: with 5 rows, 4 stays, 5 becomes 0, and -1, which
    // turns into 4294967295, also becomes 0.
    if (static_cast<uint32_t>(m) >= static_cast<uint32_t>(nBgmRows)) m = 0;
  }
}

int cSystemData::CountRankingKinds(int nMode) {
  const cModeFlags& mf = m_vModeFlags.At(nMode);
  if (!mf.m_bRanking) return 0;
  int n = 0;
  for (int8_t k : mf.m_vRankKinds) {
    // Any nonzero value counts once: kinds 1, 0, 2 give 2.
    if (k) ++n;
  }
  return n;
}
