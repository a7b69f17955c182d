/*
 * Sets up, loads and saves effect animations, whose frame list follows the base fields in the
 * file.
 */
#include "records/effect_def.h"

cEffectFrame::cEffectFrame() {
  Clear();
  // Set after Clear, which would wipe it.
  m_nTime = 1;
}

void cEffectFrame::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nValue);
  f.Field(m_nTime);
}

cEffectDef::cEffectDef() { SetDefaults(); }

void cEffectDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 151) f.Field(m_nAttr);
  f.String(m_strFile);
  f.Field(m_nWidth);
  f.Field(m_nHeight);
  f.Field(m_bScaleWithChara);
}

void cEffectDef::SetDefaults() {
  Clear();
  m_nWidth = 32;
  m_nHeight = 32;
  m_bScaleWithChara = 0;
  m_vFrame.assign(1, cEffectFrame());
}

bool cEffectDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadRecordList(r, m_vFrame)) return false;
  // The attribute is stored from 151, yet values from 151 and 152 are read and then dropped.
  if (r.Older(153)) m_nAttr = 0;
  return true;
}

void cEffectDef::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vFrame);
}
