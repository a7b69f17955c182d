// Bringing a System.dat older than 816 up to what an 816 file gives. The steps
// run in this order, each when the file's version is below its number; steps
// that touch the same list build on each other (texts inserted early move on
// with later insertions).
#include "ja_text.h"
#include "records/system_data.h"

namespace {

// Brings the list to full length before a step shifts it or writes by number. Added entries are
// blank, not a new project's defaults, and entries past n are cut.
template <class T>
void Length(cVector<T>& v, size_t n) {
  v.resize(n);
}

// Puts a text at k; the text that stood there and those after it move up, so k counts in the list
// as the earlier steps left it.
void InsertText(cSystemData& s, int k, const char* text) {
  Length(s.m_vTexts, 29);
  ShiftInsert(s.m_vTexts, k);
  s.m_vTexts.At(k) = text;
}

}  // namespace

// Each step tests v by itself, so a file runs all the steps above its version: v = 800 runs just
// the steps for 805 and 808.
void cSystemData::Upgrade(uint32_t v) {
  if (v < 113) m_bKeepTestFlows = 0;
  if (v < 157) m_bTitleMenuCentre = 0;
  if (v < 167) m_bStoryShowScore = m_bStoryShowTotal = m_bChallengeShowHigh = m_bChallengeShowTotal = 1;
  if (v < 168) {
    Length(m_vCarryFlags, 25);
    // Later steps move this flag on: the insertion at 14 takes it to 17, and the one at 9 takes it
    // to 18.
    ShiftInsert(m_vCarryFlags, 16);
    m_vCarryFlags.At(16) = 1;
  }
  if (v < 169) {
    Length(m_vWorldMenu, 4);
    ShiftInsert(m_vWorldMenu, 1);
    m_vWorldMenu.At(1) = cCmd(1, ja::SysWorldAutoSave);
    // Inserting at 12 three times in reverse leaves texts 14, 15, 16 at 12, 13, 14. The two
    // insertions at 8 and 9 below then move them to 14, 15, 16.
    InsertText(*this, 12, ja::SysText16);
    InsertText(*this, 12, ja::SysText15);
    InsertText(*this, 12, ja::SysText14);
  }
  if (v < 170) m_bCenterChars = 0;
  if (v < 181) {
    for (int i = 0; i < 4 && i < static_cast<int>(m_vModeFlags.size()); ++i) {
      auto& kinds = m_vModeFlags.At(i).m_vRankKinds;
      // The list must have five entries before kinds 3 and 4 are written, as operator[] does not
      // extend it. Modes the file lacks are not created here.
      kinds.resize(kRankingKinds);
      kinds[3] = 0;
      kinds[4] = 0;
    }
    InsertText(*this, 8, ja::SysText8);
    InsertText(*this, 9, ja::SysText9);
  }
  if (v < 184) m_bReplay = 1;
  if (v < 185) m_bExtraLife = 1;
  if (v < 187) {
    m_nColorMode = 0;
    m_byTransR = 0;
    m_byTransG = 177;
    m_byTransB = 0;
  }
  if (v < 188) m_bStoryRetryRestore = m_bChallengeRetryRestore = m_bFreeRetryRestore = 1;
  if (v < 191) {
    m_vUnlimitedLives.assign({0, 0, 0, 1});
    m_bStoryContinue = 0;
    m_bStoryShowLives = 0;
  }
  if (v < 192) m_bTestRetryRestore = 1;
  if (v < 193) {
    InsertText(*this, 22, ja::SysText21);
    InsertText(*this, 23, ja::SysText22);
  }
  if (v < 201) {
    Length(m_vCarryFlags, 25);
    ShiftInsert(m_vCarryFlags, 14);
    m_vCarryFlags.At(14) = 0;
  }
  if (v < 202) m_vMusicLoop.assign(4, 1);
  if (v < 205) m_nFontFace = 60;
  if (v < 210) {
    Length(m_vCarryFlags, 25);
    ShiftInsert(m_vCarryFlags, 9);
    m_vCarryFlags.At(9) = 0;
  }
  if (v < 214) m_bNoScrollSync = 1;
  if (v < 224) m_bStoryPauseRetry = m_bChallengePauseRetry = 0;
  if (v < 261) m_bOldScaleShift = 1;
  if (v < 272) m_bKeepDefeated = 0;
  if (v < 286) {
    Length(m_vIniKeys, 10);
    ShiftInsert(m_vIniKeys, 0);
    m_vIniKeys.At(0).SetInt("Direct3D", 1);
    // Read after the shift, so row 3 is the one the file had as row 2. A default of 3 or more
    // becomes 2.
    if (m_vIniKeys.At(3).m_nDefault >= 3) m_vIniKeys.At(3).m_nDefault = 2;
  }
  if (v < 287) m_bCharaBlend = 0;
  // Needs the colour mode as the step for 187 leaves it: a file older than that has mode 0 by now
  // and so gets 1.
  if (v < 289) m_bPalCycle = m_nColorMode == 0 ? 1 : 0;
  if (v < 501) m_vCarryDropFlags.assign(25, 0);
  if (v < 515) m_nPalCycleStep = 16;
  if (v < 525) m_bOldTrigger525 = 1;
  if (v < 555) m_bOldShot555 = 1;
  if (v < 567) {
    Length(m_vIniKeys, 10);
    ShiftInsert(m_vIniKeys, 4);
    m_vIniKeys.At(4).SetInt("DD_VideoStretch", 0);
  }
  if (v < 568) {
    Length(m_vIniKeys, 10);
    // Two rows go in before DD_VideoStretch, moving it from 4 to 6, where a new project has it.
    ShiftInsert(m_vIniKeys, 4);
    m_vIniKeys.At(4).SetInt("D3D_FontCache", 0);
    ShiftInsert(m_vIniKeys, 5);
    m_vIniKeys.At(5).SetInt("DD_FontCache", 1);
  }
  if (v < 587) {
    Length(m_vStatusItems, 5);
    // Items 2 and 3 are HP and SP in a new project; they get a warning level of 33 percent.
    for (int i : {2, 3}) {
      m_vStatusItems.At(i).m_nWarnLevel = 33;
      m_vStatusItems.At(i).m_bWarnPercent = 1;
    }
  }
  // Versions up to 616 get 1, and 617 to 636 get 0. From 637 on the value is left alone.
  if (v < 637) m_bOldBlockSet = v <= 616 ? 1 : 0;
  if (v < 669) m_bOld669 = 1;
  if (v < 670) {
    m_nAutoDepthD3D = 0;
    m_nAutoDepthDD = 2;
  }
  if (v < 672) {
    Length(m_vIniKeys, 10);
    m_vIniKeys.At(9).SetInt("English", 0);
  }
  if (v < 677) m_bOldFloor = 1;
  if (v < 695) m_bOldMoveTime = 1;
  if (v < 696) m_bOld696 = 1;
  if (v < 697) m_bOldActivity = 1;
  if (v < 721) m_bOldWarp = 1;
  if (v < 728) m_bOldCharge = 1;
  if (v < 733) m_bOldRange = 1;
  if (v < 744) m_bOldTrigger744 = 1;
  if (v < 749) m_bOldJump = 1;
  if (v < 752) m_bOldExpr = 1;
  if (v < 756) InsertText(*this, 22, ja::SysText22);
  if (v < 757) m_bStoryPauseMap = 0;
  if (v < 763) m_bOldBodyHitFlows = m_bOldHitSound = 1;
  if (v < 768) m_bOldPlacement = 1;
  if (v < 773) m_bOldStraight773 = 1;
  if (v < 781) m_bOldHeadBump = 1;
  if (v < 782) m_bOldRange782 = 1;
  if (v < 783) m_bOldStraight783 = 1;
  if (v < 793) m_bOldGroundStick = 1;
  if (v < 805) m_bOldTurnMove = 1;
  if (v < 808) m_bOldSolidPush = 1;
}
