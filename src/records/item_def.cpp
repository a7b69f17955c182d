/*
 * Loads, saves and repairs item definitions, and lets an item take groups of its values from
 * another definition. Loading reads the stored values, converts old graphic numbers, applies the
 * inheritance and validates last, so that copied values are checked too. Saving validates first
 * and writes the parts in the order in which loading reads them.
 */
#include "records/item_def.h"

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/load_env.h"
#include "records/palette_ref.h"

// The position, the inheritance list, the conditions and the commands are not registered; LoadIn
// and Save handle them by hand after the base fields.
void cItemDef::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nInheritKind);
  f.Field(m_nInheritIndex);
  f.Field(m_nCondJoin);
  f.Field(m_bCondLatch);
  f.Field(m_nOffsetX);
  f.Field(m_nOffsetY);
  f.Field(m_nGraphicNo);
  f.Field(m_nGraphicKind);
  f.Field(m_nGraphicCell);
  f.Field(m_nZ);
  f.Field(m_bTransparent);
  f.Field(m_nBadgeShow);
  f.Field(m_nBadgeNo);
  f.Field(m_bGetMessage);
  f.Field(m_nTakeKind);
  f.Field(m_nScale);
  f.Field(m_nSound);
  f.String(m_strName);
}

void cItemDef::Reset() {
  Clear();
  m_vInherit.assign(kGroups, 0);
  m_nGraphicKind = 2;
  m_nGraphicNo = 0;
  m_bGetMessage = 1;
  m_nScale = 1;
  m_nZ = 6;
}

bool cItemDef::LoadIn(cReader& r, const cLoadEnv* env) {
  if (!LoadBase(r)) return false;
  m_nX = r.I16();
  m_nY = r.I16();
  if (!LoadValueList(r, m_vInherit) || !ReadCondVector(r, m_vCond) || !ReadCmdList(r, m_vCmd)) return r.Fail();
  // The shot sheet gained a first cell in 219.
  if (r.Older(219) && m_nGraphicKind == 3) m_nGraphicNo = static_cast<int16_t>(m_nGraphicNo + 1 > 119 ? 119 : m_nGraphicNo + 1);
  // The shift above (5 becomes 6, 119 stays 119) has to come first: inheritance may replace the
  // graphic number, and a copied one must not be shifted.
  ApplyInherit(env);
  Validate(env);
  return true;
}

// Validation may change the record itself, so saving can alter the item in memory.
void cItemDef::Save(cWriter& w) {
  Validate(w.Env());
  SaveBase(w);
  w.I16(m_nX);
  w.I16(m_nY);
  SaveValueList(w, m_vInherit);
  SaveRecordList(w, m_vCond);
  SaveRecordList(w, m_vCmd);
}

namespace {

using cCopier = void (*)(cItemDef&, const cItemDef&);

// Values that belong together share one group, such as a graphic's kind, number and cell. The
// position and the inheritance reference are in no group, so an item keeps its own.
constexpr cCopier ItemInheritTable[cItemDef::kGroups] = {
    [](cItemDef& d, const cItemDef& s) { d.m_strName = s.m_strName; },
    [](cItemDef& d, const cItemDef& s) {
      d.m_vCond = s.m_vCond;
      d.m_nCondJoin = s.m_nCondJoin;
      d.m_bCondLatch = s.m_bCondLatch;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_nOffsetX = s.m_nOffsetX; },
    [](cItemDef& d, const cItemDef& s) { d.m_nOffsetY = s.m_nOffsetY; },
    [](cItemDef& d, const cItemDef& s) {
      d.m_nGraphicKind = s.m_nGraphicKind;
      d.m_nGraphicNo = s.m_nGraphicNo;
      d.m_nGraphicCell = s.m_nGraphicCell;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_nZ = s.m_nZ; },
    [](cItemDef& d, const cItemDef& s) { d.m_bTransparent = s.m_bTransparent; },
    [](cItemDef& d, const cItemDef& s) {
      d.m_nBadgeShow = s.m_nBadgeShow;
      d.m_nBadgeNo = s.m_nBadgeNo;
    },
    [](cItemDef& d, const cItemDef& s) { d.m_nScale = s.m_nScale; },
    [](cItemDef& d, const cItemDef& s) { d.m_nTakeKind = s.m_nTakeKind; },
    [](cItemDef& d, const cItemDef& s) { d.m_bGetMessage = s.m_bGetMessage; },
    [](cItemDef& d, const cItemDef& s) { d.m_nSound = s.m_nSound; },
    [](cItemDef& d, const cItemDef& s) { d.m_vCmd = s.m_vCmd; },
};

}  // namespace

void cItemDef::ApplyInherit(const cLoadEnv* env) { ApplyInheritTable(*this, EnvOf(env), ItemInheritTable); }

void cItemDef::Validate(const cLoadEnv* env) {
  const cLoadEnv& e = EnvOf(env);
  ValidatePalRef<cItemDef>(m_nInheritKind, m_nInheritIndex, e);
  // The scale is judged as a signed byte: 0 becomes 1, and so does 200, which reads as -56.
  if (static_cast<int8_t>(m_nScale) <= 0) m_nScale = 1;
  // Without a database the sound index is left alone. A negative count is taken as 0, since the
  // cast would turn it into a huge one.
  if (e.bHasDatabase && !PalIndexInRange(m_nSound, static_cast<size_t>(e.nSound < 0 ? 0 : e.nSound))) m_nSound = 0;
  for (auto& c : m_vCmd) c.Normalize(env);
}

// Validate does not call this pass; it has to be run separately.
void cItemDef::ValidateCmdRefs(const cLoadEnv* env) {
  for (auto& c : m_vCmd) c.ValidatePaletteRefs(env);
}
