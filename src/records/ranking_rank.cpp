/*
 * Finds a value's rank in one list and inserts it there.
 */
#include "records/ranking_data.h"

int cRankList::GetRankPos(int nValue) const {
  for (int i = 0; i < static_cast<int>(m_vEntries.size()); ++i) {
    const cRankEntry& e = m_vEntries[static_cast<size_t>(i)];
    // An empty entry ends the search, so valid entries must stand before the empty ones.
    if (!e.m_bValid) return i;
    if (m_bHigher ? nValue > e.m_nValue : nValue < e.m_nValue) return i;
  }
  return -1;
}

void cRankList::AddScore(const std::string& name, int nValue) {
  cRankEntry entry;
  entry.m_bValid = 1;
  entry.m_strName = name;
  entry.m_nValue = nValue;
  int pos = GetRankPos(nValue);
  if (pos < 0)
    m_vEntries.push_back(entry);
  else
    m_vEntries.insert(m_vEntries.begin() + pos, entry);
  // In a full list of 20, an unranked value was appended as the 21st and is removed again here.
  m_vEntries.pop_back();
}
