/*
 * Reads and writes stored conditions and the condition lists of commands. Load upgrades an old
 * condition step by step, and the steps depend on each other: each one expects the kind, index and
 * subject numbers left by those before it.
 */
#include "records/cond.h"

void cCond::RegisterFields(cFields& f, uint32_t nVersion) {
  if (nVersion >= 110) {
    f.Field(m_nKind);
    f.Field(m_nValue);
    f.Field(m_nRandMin);
    f.Field(m_nRandMax);
    f.Field(m_nSubject);
    f.Field(m_nIndex);
    f.Field(m_nLeftKind);
    f.Field(m_nLeftVarKind);
    f.Field(m_nVar);
    f.Field(m_nRightKind);
    f.Field(m_nRightSubject);
    f.Field(m_nRightIndex);
    f.Field(m_nRightVarKind);
    f.Field(m_nRightVar);
    f.Field(m_nCompare);
    f.Field(m_bPercent);
    f.Field(m_nShape);
    return;
  }
  // Before 110 a condition held two 16-bit values that nothing uses any more.
  f.Field(m_nKind);
  f.Field(m_nValue);
  // The two old values still take up space in the file and must be skipped, or the fields after
  // them would be read from the wrong place.
  f.Discard(2);
  f.Discard(2);
  f.Field(m_nCompare);
  if (nVersion >= 43) f.Field(m_bPercent);
  f.Field(m_nShape);
}

namespace {

// Status indexes of the status condition moved up when a status was inserted.
void ShiftStatusIndexes(cCond& c, int nFrom) {
  // Subject 2 is left out because it meant the system in these files. That holds only while the
  // subjects have not yet been renumbered for 767, so this must run before that step.
  if (c.m_nLeftKind == 0 && c.m_nSubject != 2 && c.m_nIndex >= nFrom) ++c.m_nIndex;
  if (c.m_nRightKind == 2 && c.m_nRightSubject != 2 && c.m_nRightIndex >= nFrom) ++c.m_nRightIndex;
}

}  // namespace

bool cCond::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!r.Older(816)) return true;
  // Kinds 5 and 6 were inserted before the distance condition.
  if (r.Older(160) && m_nKind >= 5) m_nKind = static_cast<int8_t>(m_nKind + 2);
  // Kinds already have their new numbers here. Compare values 0 and 1 trade places; others stay.
  if (r.Older(161) && m_nKind == 6 && m_nIndex == 2) m_nCompare = m_nCompare == 0 ? 1 : (m_nCompare == 1 ? 0 : m_nCompare);
  // The two shifts add up in version order: in a file older than 168, index 10 becomes 11 and then
  // 12, while 9 becomes just 10.
  if (r.Older(168) && m_nKind == 4) ShiftStatusIndexes(*this, 10);
  if (r.Older(203) && m_nKind == 4) ShiftStatusIndexes(*this, 5);
  if (r.Older(210) && m_nKind == 5 && m_nSubject != 2 && m_nIndex >= 6) ++m_nIndex;
  if (r.Older(657) && m_nKind == 7) m_nSubject = 0;
  if (r.Older(745) && m_nKind == 7) m_nLeftKind = 0;
  if (r.Older(746) && m_nKind == 7) {
    m_nRightKind = 1;
    m_nRightSubject = 1;
  }
  // Before 767 there was one target slot (1) and the system was coded 2.
  if (r.Older(767) && (m_nKind == 4 || m_nKind == 5)) {
    // Target slots 2 to 4 were added, so the system moves from 2 to 5, while 0 and 1 stay.
    if (m_nSubject >= 2) m_nSubject = static_cast<int8_t>(m_nSubject + 3);
    if (m_nRightSubject >= 2) m_nRightSubject = static_cast<int8_t>(m_nRightSubject + 3);
  }
  return true;
}

bool ReadCondVector(cReader& r, std::vector<cCond>& v) {
  int32_t n = 0;
  if (!r.Count(n, cCond::kMinBytes)) return false;
  v.resize(static_cast<size_t>(n));
  for (auto& c : v) {
    // On failure the vector keeps its new size, with the remaining elements not loaded.
    if (!c.Load(r)) return r.Fail();
  }
  return r.Ok();
}

void WriteCondVector(cWriter& w, std::vector<cCond>& v) { SaveRecordList(w, v); }

void cCondList::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_bEnable);
  f.Field(m_nJoin);
}

bool cCondList::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // For older files the list is left as it was, not emptied.
  if (!r.Older(766)) return ReadCondVector(r, m_vCond);
  return true;
}

void cCondList::Save(cWriter& w) {
  SaveBase(w);
  WriteCondVector(w, m_vCond);
}

int NewCondList(cPartPtr<cCondList>& part) {
  part.Create();
  return 1;
}

void AssignCondList(cPartPtr<cCondList>& dst, const cPartPtr<cCondList>& src) { dst = src; }
