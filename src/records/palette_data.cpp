/*
 * Loads, checks and saves the common palette. Load reads against an environment that points back
 * at this palette, so an entry can inherit from those read before it. Both Load and Save run
 * Validate, so short lists are filled up either way.
 */
#include "records/palette_data.h"

#include <algorithm>

#include "records/index_fields.h"

namespace {

template <class T>
void ClearInheritFlags(std::vector<T>& v) {
  // Zeroing keeps the list's length; ApplyInheritTable copies a group only where its flag is
  // nonzero.
  for (auto& d : v) std::fill(d.m_vInherit.begin(), d.m_vInherit.end(), 0);
}

}  // namespace

// The result points at this palette's lists rather than copying them, so later resizes show
// through it, and it must not outlive the palette.
cLoadEnv cPaletteData::OwnEnv(const cLoadEnv* env) const {
  cLoadEnv e = EnvOf(env);
  e.common = Lists();
  return e;
}

bool cPaletteData::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  // The definitions read with an environment whose common palette is this one;
  // the reader's own environment gives the rest.
  const cLoadEnv env = OwnEnv(r.Env());
  // The first list that fails stops the chain, leaving the later lists as they were.
  if (!ReadDefList(r, m_vBlock, env) || !ReadDefList(r, m_vChara, env) || !ReadDefList(r, m_vItem, env)) return r.Fail();
  if (!AllIndexFieldsInRange(m_vChara) || !AllIndexFieldsInRange(m_vItem)) return r.Fail();
  if (!m_vBlock.empty()) m_vBlock[0].Reset();
  if (!m_vChara.empty()) m_vChara[0].Reset();
  if (!m_vItem.empty()) m_vItem[0].Reset();
  // What the entries copied stays; they never inherit again.
  ClearInheritFlags(m_vBlock);
  ClearInheritFlags(m_vChara);
  ClearInheritFlags(m_vItem);
  Validate(&env);
  return true;
}

void cPaletteData::Save(cWriter& w) {
  Validate(w.Env());
  SaveBase(w);
  SaveRecordList(w, m_vBlock);
  SaveRecordList(w, m_vChara);
  SaveRecordList(w, m_vItem);
}

void cPaletteData::Validate(const cLoadEnv* env) {
  // Growing comes before the loops so that added entries are checked too.
  if (m_vBlock.size() < 2) m_vBlock.resize(2);
  if (m_vChara.size() < 2) m_vChara.resize(2);
  if (m_vItem.size() < 2) m_vItem.resize(2);
  const cLoadEnv e = OwnEnv(env);
  for (auto& b : m_vBlock) {
    b.Validate(&e);
    b.ValidateItemRef(&e);
  }
  for (auto& c : m_vChara) {
    c.Validate(&e);
    c.ValidateFlowRefs(&e);
  }
  for (auto& i : m_vItem) {
    i.Validate(&e);
    i.ValidateCmdRefs(&e);
  }
}
