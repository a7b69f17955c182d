// The values of a new project, and the defaults by position that fill lists
// an older or damaged file leaves short.
#include <algorithm>

#include "ja_text.h"
#include "records/system_data.h"

namespace {

// Read by position: entry i becomes m_vTexts[i] in SetDefaults, and the upgrade steps insert texts
// by the same numbering, so an entry can't move without changing those steps too.
const char* const kTexts[29] = {
    ja::SysText0,  ja::SysText1,  ja::SysText2,  ja::SysText3,  ja::SysText4,  ja::SysText5,
    ja::SysText6,  ja::SysText7,  ja::SysText8,  ja::SysText9,  ja::SysText10, ja::SysText11,
    ja::SysText12, ja::SysText13, ja::SysText14, ja::SysText15, ja::SysText16, ja::SysText17,
    ja::SysText18, ja::SysText19, ja::SysText20, ja::SysText21, ja::SysText22, ja::SysText23,
    ja::SysText24, ja::SysText25, ja::SysText26, ja::SysText27, ja::SysText28,
};

const char* const kTitleMenu[7] = {ja::SysTitleNew, ja::SysTitleContinue, ja::SysTitleChallenge, ja::SysTitleFree,
                                   ja::SysTitleReplay, ja::SysTitleOption, ja::SysTitleQuit};
const char* const kWorldMenu[4] = {ja::SysWorldSave, ja::SysWorldAutoSave, ja::SysWorldBack, ja::SysWorldTitle};
// The labels of a new project's option menu; they stand in this order, which
// is not the order of the items' roles (the menus always come from the file).
const char* const kOptionMenu[6] = {ja::SysOptBgm, ja::SysOptSe, ja::SysOptRank, ja::SysOptRankName, ja::SysOptBack, ""};
const char* const kRankEntryModes[4] = {ja::SysRankManualAsk, ja::SysRankManualFixed, ja::SysRankAutoAsk,
                                        ja::SysRankAutoFixed};

struct cStatusDefault {
  const char* name;
  int width;
};
// One row per status item, in list order. The first two rows share a label and differ only in
// width, 4 and 3.
const cStatusDefault kStatusItems[5] = {
    {ja::SysStatusScore, 4}, {ja::SysStatusScore, 3}, {"HP", 0}, {"SP", 0}, {ja::SysStatusLives, 2}};

// Positions in m_vCarryFlags that start as 1. Each must stay below the 25 that SetDefaults gives
// the list.
const int kCarryOn[] = {0, 1, 13, 14, 16, 17, 19, 20, 21};

// Grows or cuts the list to n. Entries already there keep their values, so callers fill or
// overwrite the list afterwards.
template <class T>
void Length(cVector<T>& v, size_t n, const T& fill = T()) {
  v.resize(n, fill);
}

}  // namespace

// Clear runs first so that the values set below are the ones that stand. The lists get their full
// lengths here, and MendLengths relies on those lengths when it fills a short list.
void cSystemData::SetDefaults() {
  Clear();
  m_nExtraLifeScore = 100;
  m_bPauseHideField = 1;
  m_bIconLetters = 0;
  m_nFontFace = 60;
  m_bReplay = 1;
  m_bTitleMenuCentre = 1;
  m_bStoryKeepLives = 1;
  m_bStoryContinue = 1;
  m_bStoryShowLives = 1;
  m_nChallengeStages = 40;
  m_bChallengeAllOpen = 1;
  m_bStoryShowScore = m_bStoryShowTotal = 1;
  m_bStoryRetryRestore = m_bStoryPauseRetry = m_bStoryPauseMap = 1;
  m_bChallengeShowHigh = m_bChallengeShowTotal = 1;
  m_bChallengeRetryRestore = m_bChallengePauseRetry = 1;
  m_bFreeRetryRestore = 1;
  m_nPalCycleStep = 16;
  m_nAutoDepthD3D = 0;
  m_nAutoDepthDD = 2;

  Length(m_vCarryFlags, 25);
  m_vCarryFlags.Fill(0);
  for (int g : kCarryOn) m_vCarryFlags.At(g) = 1;
  Length(m_vCarryDropFlags, 25);
  m_vCarryDropFlags.Fill(0);
  m_vCarryDropFlags.At(11) = 1;
  m_vCarryDropFlags.At(12) = 1;

  Length(m_vStatusItems, 5);
  for (int i = 0; i < 5; ++i) {
    cStatusItem& it = m_vStatusItems.At(i);
    it = cStatusItem();
    it.m_bShow = 1;
    it.m_bIcon = 1;
    it.m_strName = kStatusItems[i].name;
    it.m_nWidth = kStatusItems[i].width;
  }

  Length(m_vModeFlags, 4);
  // Modes 0 to 2 start with ranking on and all five kinds set; mode 3 starts with both off.
  for (int i = 0; i < 4; ++i) {
    cModeFlags& mf = m_vModeFlags.At(i);
    mf.m_bRanking = i < 3 ? 1 : 0;
    mf.m_vRankKinds.assign(kRankingKinds, i < 3 ? 1 : 0);
  }

  Length(m_vTitleMenu, 7);
  Length(m_vWorldMenu, 4);
  Length(m_vOptionMenu, 6);
  for (int i = 0; i < 7; ++i) m_vTitleMenu.At(i) = cCmd(1, kTitleMenu[i]);
  for (int i = 0; i < 4; ++i) m_vWorldMenu.At(i) = cCmd(1, kWorldMenu[i]);
  for (int i = 0; i < 6; ++i) m_vOptionMenu.At(i) = cCmd(1, kOptionMenu[i]);

  Length(m_vRankEntryModes, 4);
  for (int i = 0; i < 4; ++i) m_vRankEntryModes.At(i) = kRankEntryModes[i];

  // One value per mode. The assign also sets the length, so no Length call is needed.
  m_vInitLives.assign({5, 5, 5, 99});
  m_vUnlimitedLives.assign({1, 1, 1, 1});

  Length(m_vTexts, 29);
  for (int i = 0; i < 29; ++i) m_vTexts.At(i) = kTexts[i];
  m_vSoundFiles.assign(17, std::string());

  m_vMusic.assign(4, 0);
  m_vMusicLoop.assign(4, 1);

  // The row order matters: Upgrade reaches these rows by number, for example Direct3D at 0 and
  // English at 9.
  m_vIniKeys.assign(10, cOptionKey());
  m_vIniKeys.At(0).SetInt("Direct3D", 2);
  m_vIniKeys.At(1).SetInt("WindowMode", 0);
  m_vIniKeys.At(2).SetInt("Bpp", 0);
  m_vIniKeys.At(3).SetInt("VSync", 2);
  m_vIniKeys.At(4).SetInt("D3D_FontCache", 0);
  m_vIniKeys.At(5).SetInt("DD_FontCache", 1);
  m_vIniKeys.At(6).SetInt("DD_VideoStretch", 0);
  m_vIniKeys.At(7).SetInt("ShowFps", 1);
  m_vIniKeys.At(8).SetString("FreeStage", "");
  m_vIniKeys.At(9).SetInt("English", 0);
}

namespace {

// Only appends, so what the file gave is kept and a longer list is not cut. A file with 20 carry
// flags gains positions 20 to 24 as 1, 1, 0, 0, 0.
template <class T>
void PadFrom(cVector<T>& v, const cVector<T>& defaults) {
  for (size_t i = v.size(); i < defaults.size(); ++i) v.push_back(defaults[i]);
}

// Built on the first call and shared by later ones; C++ runs the initialisation of a local static
// once, even with several threads.
const cSystemData& NewProject() {
  static const cSystemData kDefaults;
  return kDefaults;
}

}  // namespace

void cSystemData::MendLengths() {
  const cSystemData& d = NewProject();
  PadFrom(m_vCarryFlags, d.m_vCarryFlags);
  PadFrom(m_vCarryDropFlags, d.m_vCarryDropFlags);
  PadFrom(m_vStatusItems, d.m_vStatusItems);
  PadFrom(m_vTitleMenu, d.m_vTitleMenu);
  PadFrom(m_vWorldMenu, d.m_vWorldMenu);
  PadFrom(m_vOptionMenu, d.m_vOptionMenu);
  PadFrom(m_vRankEntryModes, d.m_vRankEntryModes);
  PadFrom(m_vInitLives, d.m_vInitLives);
  PadFrom(m_vUnlimitedLives, d.m_vUnlimitedLives);
  PadFrom(m_vModeFlags, d.m_vModeFlags);
  // PadFrom adds whole missing modes but does not look inside those the file has, so their kind
  // lists are filled here.
  for (size_t i = 0; i < m_vModeFlags.size(); ++i) {
    auto& kinds = m_vModeFlags[i].m_vRankKinds;
    // The mode's own default: 1 for modes 0 to 2, 0 for mode 3 and for a mode past the defaults.
    // If mode 0 has three kinds, kinds 3 and 4 become 1.
    const int8_t fill = i < d.m_vModeFlags.size() ? d.m_vModeFlags[i].m_vRankKinds[0] : 0;
    if (kinds.size() < kRankingKinds) kinds.resize(kRankingKinds, fill);
  }
  PadFrom(m_vSoundFiles, d.m_vSoundFiles);
  PadFrom(m_vMusic, d.m_vMusic);
  PadFrom(m_vMusicLoop, d.m_vMusicLoop);
  PadFrom(m_vTexts, d.m_vTexts);
  PadFrom(m_vIniKeys, d.m_vIniKeys);
}
