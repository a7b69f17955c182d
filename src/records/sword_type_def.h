#pragma once
// Sword types (SwordType.dat): two images and the frames of a swing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers.h"
#include "records/record.h"

class cSwordFrame : public cRecord {
 public:
  cSwordFrame();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  // Values the editor keeps with a frame; the player carries them verbatim.
  int32_t m_nStored1 = 0;
  int32_t m_nStored2 = 0;
  int32_t m_nStored3 = 1;
  int32_t m_nStored4 = 0;
  int32_t m_nPos = 0;  // 0 in front, 1 behind, 2 above, 3 below
  int32_t m_nSrcX = 0;
  int32_t m_nSrcY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nTime = 0;  // 1/10 s
};

// A sword's duration from its frame times: added in order, the running sum
// set to 9999 whenever it reaches 9999 or more; never below 0.
int SwordDuration(const std::vector<int32_t>& frameTimes);

class cSwordTypeDef : public cRecord {
 public:
  cSwordTypeDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  void SetDefaults();

  // The swing's duration (SwordDuration of its frame times).
  int TotalTime() const;

  std::string m_strName;
  int32_t m_nAttr = 0;
  std::string m_strFile;   // the swing facing left
  std::string m_strFile2;  // the swing facing right
  cVector<cSwordFrame> m_vFrame;
};
