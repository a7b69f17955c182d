#pragma once
// The member records of the system data: status-bar items, the per-mode
// ranking settings and the rows of the System.ini key table.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ini_setting.h"
#include "records/record.h"

// One status-bar (HUD) item. Stored in the order show, icon, name, width,
// show-value, warning level, warning percent.
class cStatusItem : public cRecord {
 public:
  cStatusItem();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;

  int32_t m_bShow = 0;
  int32_t m_bIcon = 0;
  std::string m_strName;
  int32_t m_bShowValue = 0;    // HP and SP: the number beside the gauge
  int32_t m_nWidth = 0;        // value width in 16-pixel columns
  int32_t m_nWarnLevel = 0;    // gauge warning threshold
  int32_t m_bWarnPercent = 0;  // the threshold is a percentage of the maximum
};

// Ranking kinds: 0 score, 1 time left, 2 clear time, 3 HP left, 4 SP left.
constexpr int kRankingKinds = 5;

// The ranking settings of one game mode.
class cModeFlags : public cRecord {
 public:
  cModeFlags();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;

  int32_t m_bRanking = 0;
  std::vector<int8_t> m_vRankKinds;  // one flag per ranking kind
};

// One key of System.ini with its default, as the system data stores it: the
// settings reader takes these rows as they are.
class cOptionKey : public cRecord, public cIniKeyRow {
 public:
  cOptionKey();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
};
