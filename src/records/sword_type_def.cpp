/*
 * Reads and writes sword types with their frames and sums the frame times into a swing's duration.
 * Both directions handle the base part first and the frame list second, and a new sword starts
 * with one frame of time 1.
 */
#include "records/sword_type_def.h"

#include <algorithm>
#include <climits>

cSwordFrame::cSwordFrame() {
  Clear();
  m_nStored3 = 1;
}

void cSwordFrame::RegisterFields(cFields& f, uint32_t nVersion) {
  f.Field(m_nStored1);
  f.Field(m_nStored2);
  if (nVersion >= 138) {
    f.Field(m_nStored3);
    f.Field(m_nStored4);
  }
  f.Field(m_nPos);
  f.Field(m_nSrcX);
  f.Field(m_nSrcY);
  f.Field(m_nWidth);
  f.Field(m_nHeight);
  f.Field(m_nTime);
}

cSwordTypeDef::cSwordTypeDef() { SetDefaults(); }

void cSwordTypeDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 151) f.Field(m_nAttr);
  f.String(m_strFile);
  f.String(m_strFile2);
}

void cSwordTypeDef::SetDefaults() {
  Clear();
  m_vFrame.assign(1, cSwordFrame());
  m_vFrame.At(0).m_nTime = 1;
}

bool cSwordTypeDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadRecordList(r, m_vFrame)) return false;
  // Versions 151 and 152 do hold this field, so it is read to keep the strings after it in place,
  // then zeroed here.
  if (r.Older(153)) m_nAttr = 0;
  return true;
}

void cSwordTypeDef::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vFrame);
}

int SwordDuration(const std::vector<int32_t>& frameTimes) {
  // Wide, so frame times of any size never wrap around.
  int64_t sum = 0;
  for (int32_t t : frameTimes) {
    sum += t;
    // Capping inside the loop makes the order count: 9990, 20, -5 gives 9994, while -5, 9990, 20
    // gives 9999.
    if (sum >= 9999) sum = 9999;
  }
  return static_cast<int>(std::max<int64_t>(sum, 0));
}

int cSwordTypeDef::TotalTime() const {
  std::vector<int32_t> times;
  times.reserve(m_vFrame.size());
  for (const auto& fr : m_vFrame) times.push_back(fr.m_nTime);
  return SwordDuration(times);
}
