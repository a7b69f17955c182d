/*
 * Gives picture, sound and music entries their versioned field lists; each Load runs the base
 * load, then settles the attribute for old data.
 */
#include "records/media_def.h"

cPictureDef::cPictureDef() { Clear(); }

void cPictureDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 151) f.Field(m_nAttr);
  f.String(m_strFile);
}

bool cPictureDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // Versions 151 and 152 do store the attribute, so it is read to keep the following file name
  // aligned, then zeroed.
  if (r.Older(153)) m_nAttr = 0;
  return true;
}

cSoundDef::cSoundDef() { Clear(); }

void cSoundDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 151) f.Field(m_nAttr);
  f.String(m_strFile);
}

bool cSoundDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (r.Older(153)) m_nAttr = 0;
  return true;
}

cBgmDef::cBgmDef() {
  Clear();
  // Set after Clear, so a new entry starts at 100 whatever Clear leaves.
  m_nVolume = 100;
}

void cBgmDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 151) f.Field(m_nAttr);
  f.String(m_strFile);
  if (nVersion >= 814) f.Field(m_nVolume);
}

bool cBgmDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (r.Older(153)) m_nAttr = 0;
  return true;
}
