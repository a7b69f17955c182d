#pragma once
// One step of a flow's key-input sequence: a requirement per input event.
#include <cstdint>
#include <vector>

#include "core/containers.h"
#include "records/record.h"

class cKeyStep : public cRecord {
 public:
  // The number of input events: ten directions (0 none, 1-8, 9 any), then
  // ten buttons (10 none, 11-18).
  static constexpr int kKeys = 19;

  // One requirement per event: 0 "--" ignored, 1 "押" pressed, 2 "離" released.
  // After a load it holds at least kKeys entries (the matcher reads 0-18);
  // a longer stored list is kept as it is.
  cVector<uint8_t> m_vKey = cVector<uint8_t>(kKeys, 0);
  int8_t m_bMirror = 0;     // 1: directions given for facing right; swapped for facing left
  int16_t m_nMinFrames = 0;
  int16_t m_nMaxFrames = 0;
  int8_t m_bAnyLength = 0;
  int8_t m_nKeyJoin = 0;    // 0 all, 1 at least one, 2 exactly one

  static constexpr size_t kMinBytes = 19;

  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
};

// int32 count, then the steps; the vector is emptied first.
bool ReadKeySteps(cReader& r, std::vector<cKeyStep>& v);
