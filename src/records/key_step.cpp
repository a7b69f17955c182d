#include "records/key_step.h"

void cKeyStep::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_bMirror);
  f.Field(m_nMinFrames);
  f.Field(m_nMaxFrames);
  f.Field(m_bAnyLength);
  f.Field(m_nKeyJoin);
}

bool cKeyStep::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadValueList(r, m_vKey)) return r.Fail();
  // A shorter stored list would make the matcher read past its end; the
  // missing events are "--", which never affect the match.
  if (m_vKey.size() < static_cast<size_t>(kKeys)) m_vKey.resize(kKeys, 0);
  return true;
}

void cKeyStep::Save(cWriter& w) {
  SaveBase(w);
  SaveValueList(w, m_vKey);
}

bool ReadKeySteps(cReader& r, std::vector<cKeyStep>& v) {
  int32_t n = 0;
  if (!r.Count(n, cKeyStep::kMinBytes)) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  for (auto& k : v) {
    if (!k.Load(r)) return r.Fail();
  }
  return r.Ok();
}
