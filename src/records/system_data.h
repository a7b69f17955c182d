#pragma once
// The project settings of data\System.dat: title, lives and ranking per game
// mode, status bar, carry-over of the hero's status, colours, font, system
// sounds and music, the three menus, every game text, the System.ini key table,
// and the switches that keep the behaviour of projects made with older
// versions (each 1 when the file predates the switch, 0 in new projects).
#include <cstdint>
#include <string>
#include <vector>

#include "records/cmd.h"
#include "core/containers.h"
#include "records/record.h"
#include "records/system_items.h"

class cSystemData : public cRecord {
 public:
  cSystemData();

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Base part and lists; then the upgrade of an older file, the list lengths
  // the readers rely on, and the music check against the database the
  // reader's environment names.
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  // The values of a new project.
  void SetDefaults();
  // Brings what an older file held to what an 816 file gives; steps in order.
  void Upgrade(uint32_t nVersion);
  // Every list at least as long as its readers' positions, the missing
  // positions taking their defaults; longer lists are kept.
  void MendLengths();
  // Music slots at or beyond the music list (compared unsigned) become 0.
  void Validate(int32_t nBgmRows);

  // Ranking kinds enabled for a game mode; 0 when its ranking is off.
  int CountRankingKinds(int nMode);

  // The music rows the last Validate used; Save validates with them again.
  int32_t m_nValidateRows = -1;

  std::string m_strTitle;
  cVector<int8_t> m_vCarryFlags;      // 25 status groups carried between stages
  cVector<int8_t> m_vCarryDropFlags;  // 25: forgotten when a life is lost
  int32_t m_bExtraLife = 0;
  int32_t m_nExtraLifeScore = 0;
  int32_t m_bPauseHideField = 0;
  int32_t m_bIconLetters = 0;
  int32_t m_nFontFace = 0;
  int32_t m_bCenterChars = 0;
  int32_t m_bReplay = 0;
  int32_t m_bKeepTestFlows = 0;
  cVector<cStatusItem> m_vStatusItems;  // result, score, HP, SP, lives
  int32_t m_bTitleMenuCentre = 0;
  cVector<cCmd> m_vTitleMenu;   // 7
  cVector<cCmd> m_vWorldMenu;   // 4
  cVector<cCmd> m_vOptionMenu;  // 6
  cVector<std::string> m_vRankEntryModes;  // 4
  int32_t m_bStoryKeepLives = 0;
  int32_t m_bStoryContinue = 0;
  int32_t m_bStoryShowLives = 0;
  int32_t m_nChallengeStages = 0;
  int32_t m_bChallengeAllOpen = 0;
  cVector<int32_t> m_vInitLives;       // per mode: story, challenge, stage file, replay
  cVector<int32_t> m_vUnlimitedLives;  // per mode
  cVector<cModeFlags> m_vModeFlags;    // per mode
  int32_t m_bStoryShowScore = 0;
  int32_t m_bStoryShowTotal = 0;
  int32_t m_bStoryRetryRestore = 0;
  int32_t m_bStoryPauseRetry = 0;
  int32_t m_bStoryPauseMap = 0;
  int32_t m_bChallengeShowHigh = 0;
  int32_t m_bChallengeShowTotal = 0;
  int32_t m_bChallengeRetryRestore = 0;
  int32_t m_bChallengePauseRetry = 0;
  int32_t m_bFreeRetryRestore = 0;
  int32_t m_bTestRetryRestore = 0;
  int32_t m_nColorMode = 0;  // 0 palette, 1 full colour
  uint8_t m_byTransR = 0;
  uint8_t m_byTransG = 0;
  uint8_t m_byTransB = 0;
  cVector<std::string> m_vSoundFiles;  // the 17 system sounds
  cVector<int32_t> m_vMusic;           // music row per slot: title, world map, stage select, options
  cVector<int8_t> m_vMusicLoop;
  cVector<std::string> m_vTexts;       // 29 game texts
  cVector<cOptionKey> m_vIniKeys;      // 10 System.ini keys
  int32_t m_bNoScrollSync = 0;
  int32_t m_bOldScaleShift = 0;
  int32_t m_bKeepDefeated = 0;
  int32_t m_bCharaBlend = 0;
  int32_t m_nPalCycleStep = 0;
  int32_t m_bPalCycle = 0;
  int32_t m_bOldTrigger525 = 0;
  int32_t m_bOldShot555 = 0;
  int32_t m_bOldBlockSet = 0;
  int32_t m_bOld669 = 0;
  int32_t m_bOldFloor = 0;
  int32_t m_bOldMoveTime = 0;
  int32_t m_bOldActivity = 0;
  int32_t m_bOldWarp = 0;
  int32_t m_bOldCharge = 0;
  int32_t m_bOldRange = 0;
  int32_t m_bOldTrigger744 = 0;
  int32_t m_bOldJump = 0;
  int32_t m_bOldExpr = 0;
  int32_t m_bOldBodyHitFlows = 0;
  int32_t m_bOldHitSound = 0;
  int32_t m_bOldPlacement = 0;
  int32_t m_bOldStraight773 = 0;
  int32_t m_bOldHeadBump = 0;
  int32_t m_bOldRange782 = 0;
  int32_t m_bOldStraight783 = 0;
  int32_t m_bOldGroundStick = 0;
  int32_t m_bOldTurnMove = 0;
  int32_t m_bOldSolidPush = 0;
  int32_t m_bOld696 = 0;
  int32_t m_nAutoDepthD3D = 0;
  int32_t m_nAutoDepthDD = 0;
};

// Inside a list whose length does not change, element i takes element i - 1
// from the last index down to k + 1; element k keeps its value for the caller
// to set, and the former last element is lost.
template <class T>
void ShiftInsert(cVector<T>& v, int k) {
  for (int i = static_cast<int>(v.size()) - 1; i > k; --i) v.At(i) = v.At(i - 1);
}

extern cSystemData SystemData;
