/*
 * Registers the settings in stored order and clamps raw numbers only when they are asked for,
 * leaving the members untouched.
 */
#include "records/option_data.h"

#include <algorithm>

#include "records/project_paths.h"

const int kVolumeTable[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
const char* const kOptionPath = DataPathTable[kPathOption];
cOptionData OptionData;

void cOptionData::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nPaletteVariant);
  f.Field(m_bMusic);
  f.Field(m_nVolume);
  f.Field(m_nRankMode);
  f.String(m_strName);
}

int cOptionData::PaletteVariant() const { return std::clamp(m_nPaletteVariant, 0, 23); }
int cOptionData::VolumeIndex() const { return std::clamp(m_nVolume, 0, 10); }
// The clamped index stays inside the eleven entries: a stored 7 gives -150, a stored 12 gives 0.
int cOptionData::VolumeDb() const { return kVolumeTable[VolumeIndex()]; }
int cOptionData::RankMode() const { return std::clamp(m_nRankMode, 0, 3); }
