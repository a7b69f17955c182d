#pragma once
// The player's own settings (user_data\Option.dat): the 8-bit palette variant,
// music on or off, the sound volume, the ranking entry mode and the ranking name.
#include <cstdint>
#include <string>

#include "records/record.h"

class cOptionData : public cRecord {
 public:
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  // The stored values are kept as read; these give them clamped to the ranges
  // the tables they index hold.
  int PaletteVariant() const;  // 0-23
  int VolumeIndex() const;     // 0-10
  int VolumeDb() const;        // hundredths of a decibel, -10000 to 0
  int RankMode() const;        // 0-3
  // A ranking entry takes m_strName without asking (modes 1 and 3).
  int UsesStoredRankName() const { return RankMode() == 1 || RankMode() == 3; }

  int32_t m_nPaletteVariant = 0;
  int32_t m_bMusic = 1;
  int32_t m_nVolume = 7;
  int32_t m_nRankMode = 0;  // 0/2 ask for the name, 1/3 use m_strName
  std::string m_strName = "aaa";
};

extern const int kVolumeTable[11];
extern const char* const kOptionPath;
extern cOptionData OptionData;
