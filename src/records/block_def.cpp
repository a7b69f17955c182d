/*
 * Reads, upgrades and writes map block records and fills their inherited property groups from a
 * palette entry. Loading runs in a fixed order: stored data, version upgrade, inheritance,
 * validation. Each inherit flag selects the copier with the same index in BlockInheritTable, which
 * ties the table order to the stored flags.
 */
#include "records/block_def.h"

#include "records/item_def.h"
#include "records/load_env.h"
#include "records/palette_ref.h"

void cBlockDef::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nInheritKind);
  f.Field(m_nInheritIndex);
  f.Field(m_nCondJoin);
  f.Field(m_bCondLatch);
  f.Field(m_nGraphicNo);
  f.Field(m_nGraphicKind);
  f.Field(m_nGraphicCell);
  f.Field(m_nLayer);
  f.Field(m_bTransparent);
  f.Field(m_nBadgeShow);
  f.Field(m_nBadgeNo);
  f.Field(m_nHitKind);
  f.Field(m_nPassTeam);
  f.Field(m_nSpecial);
  f.Field(m_nSpecialValue);
  f.Field(m_nItemKind);
  f.Field(m_nItemIndex);
  f.Field(m_bSummonProof);
  f.String(m_strName);
}

void cBlockDef::Reset() {
  Clear();
  m_nHitKind = 1;
  // The flags, like the map cell and the conditions, are not registered, so Clear alone would not
  // reset them.
  m_vInherit.assign(kGroups, 0);
  m_nPassTeam = -1;
  m_nGraphicNo = 0;
}

bool cBlockDef::LoadIn(cReader& r, const cLoadEnv* env) {
  if (!LoadBase(r)) return false;
  m_nX = r.I16();
  m_nY = r.I16();
  if (!LoadValueList(r, m_vInherit) || !ReadCondVector(r, m_vCond)) return r.Fail();
  // The shot sheet gained a first cell in 219.
  if (r.Older(219) && m_nGraphicKind == 3) m_nGraphicNo = static_cast<int16_t>(m_nGraphicNo + 1 > 119 ? 119 : m_nGraphicNo + 1);
  // The picture number is upgraded before this, so a number copied from the palette is not shifted
  // as well. Validate comes last because the picture that decides the collision may itself be
  // inherited.
  ApplyInherit(env);
  Validate(env);
  return true;
}

void cBlockDef::Save(cWriter& w) {
  // Saving can change the record: what is written is the validated state. The write order below
  // must match the read order in LoadIn.
  Validate(w.Env());
  SaveBase(w);
  w.I16(m_nX);
  w.I16(m_nY);
  SaveValueList(w, m_vInherit);
  SaveRecordList(w, m_vCond);
}

namespace {

using cCopier = void (*)(cBlockDef&, const cBlockDef&);

// Reordering entries would change what the flags of stored blocks mean. The map cell and the
// palette reference belong to no group, so a placed block keeps its own.
constexpr cCopier BlockInheritTable[cBlockDef::kGroups] = {
    [](cBlockDef& d, const cBlockDef& s) { d.m_strName = s.m_strName; },
    [](cBlockDef& d, const cBlockDef& s) {
      d.m_vCond = s.m_vCond;
      d.m_nCondJoin = s.m_nCondJoin;
      d.m_bCondLatch = s.m_bCondLatch;
    },
    [](cBlockDef& d, const cBlockDef& s) {
      d.m_nGraphicKind = s.m_nGraphicKind;
      d.m_nGraphicNo = s.m_nGraphicNo;
      d.m_nGraphicCell = s.m_nGraphicCell;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_nLayer = s.m_nLayer; },
    [](cBlockDef& d, const cBlockDef& s) { d.m_bTransparent = s.m_bTransparent; },
    [](cBlockDef& d, const cBlockDef& s) {
      d.m_nBadgeShow = s.m_nBadgeShow;
      d.m_nBadgeNo = s.m_nBadgeNo;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_nHitKind = s.m_nHitKind; },
    [](cBlockDef& d, const cBlockDef& s) { d.m_nPassTeam = s.m_nPassTeam; },
    [](cBlockDef& d, const cBlockDef& s) {
      d.m_nSpecial = s.m_nSpecial;
      d.m_nSpecialValue = s.m_nSpecialValue;
    },
    [](cBlockDef& d, const cBlockDef& s) {
      d.m_nItemKind = s.m_nItemKind;
      d.m_nItemIndex = s.m_nItemIndex;
    },
    [](cBlockDef& d, const cBlockDef& s) { d.m_bSummonProof = s.m_bSummonProof; },
};

}  // namespace

void cBlockDef::ApplyInherit(const cLoadEnv* env) { ApplyInheritTable(*this, EnvOf(env), BlockInheritTable); }

void cBlockDef::Validate(const cLoadEnv* env) {
  ValidatePalRef<cBlockDef>(m_nInheritKind, m_nInheritIndex, EnvOf(env));
  // Without a picture there is no block, so it must not collide. This also turns the hit kind 1
  // that Reset sets into 0 while the number is still 0.
  if (m_nGraphicNo == 0) {
    m_nHitKind = 0;
    m_bSummonProof = 0;
  }
}

// Validate does not cover the held item; callers that need it checked call this separately.
void cBlockDef::ValidateItemRef(const cLoadEnv* env) { ValidatePalRef<cItemDef>(m_nItemKind, m_nItemIndex, EnvOf(env)); }
