/*
 * Gives the member records of the system data their stored field order, with version gates for
 * fields added later, and reads or writes the ranking kinds as a separate list after the base
 * fields.
 */
#include "records/system_items.h"

cStatusItem::cStatusItem() { Clear(); }

void cStatusItem::RegisterFields(cFields& f, uint32_t nVersion) {
  f.Field(m_bShow);
  f.Field(m_bIcon);
  f.String(m_strName);
  f.Field(m_nWidth);
  if (nVersion >= 204) f.Field(m_bShowValue);
  if (nVersion >= 587) {
    f.Field(m_nWarnLevel);
    f.Field(m_bWarnPercent);
  }
}

bool cStatusItem::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Files before 204 don't store this field, so it is set after the base load, to 1.
  if (r.Older(204)) m_bShowValue = 1;
  return true;
}

cModeFlags::cModeFlags() {
  Clear();
  m_vRankKinds.assign(kRankingKinds, 0);
}

void cModeFlags::RegisterFields(cFields& f, uint32_t) { f.Field(m_bRanking); }

bool cModeFlags::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  return LoadValueList(r, m_vRankKinds);
}

void cModeFlags::Save(cWriter& w) {
  SaveBase(w);
  SaveValueList(w, m_vRankKinds);
}

cOptionKey::cOptionKey() { Clear(); }

void cOptionKey::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nKind);
  f.String(m_strKey);
  f.Field(m_nDefault);
  f.String(m_strDefault);
}
