/*
 * Reads, upgrades and writes character records, fills their inherited property groups and computes
 * the placement offsets of copies. LoadIn reads the stored parts, brings old files up to the
 * present numbering, then lets ApplyInherit overwrite the flagged groups and Validate correct the
 * result. The inherit flags, the upgrade steps and CharaInheritTable share one group numbering, so
 * a change to one must be matched in the others. Save validates first and writes in the order
 * LoadIn reads.
 */
#include "records/chara_def.h"

#include "records/block_def.h"
#include "records/item_def.h"
#include "records/load_env.h"
#include "records/palette_ref.h"

// The order here is part of the file layout. A field behind a version limit is absent from older
// files, so LoadIn gives it a value: 168 defence, 196 the two effect modes, 201 the body
// rectangle, 210 scroll sync, 285 the invincible colour.
void cCharaDef::RegisterFields(cFields& f, uint32_t v) {
  f.Field(m_nInheritKind);
  f.Field(m_nInheritIndex);
  f.Field(m_nCondJoin);
  f.Field(m_bCondLatch);
  f.Field(m_nDir);
  f.Field(m_nCloneCount);
  f.Field(m_nOffsetX);
  f.Field(m_nOffsetStepX);
  f.Field(m_nOffsetY);
  f.Field(m_nOffsetStepY);
  f.Field(m_bOffsetFlipX);
  f.Field(m_bOffsetFlipY);
  f.Field(m_nGraphicNo);
  f.Field(m_nGraphicKind);
  f.Field(m_nGraphicCell);
  f.Field(m_nAnimeSet);
  f.Field(m_nZ);
  f.Field(m_bTransparent);
  f.Field(m_nStartFx);
  if (v >= 196) f.Field(m_nStartFxMode);
  f.Field(m_bStartFxLoop);
  f.Field(m_nDeathFx);
  if (v >= 196) f.Field(m_nDeathFxMode);
  f.Field(m_nBadgeShow);
  f.Field(m_nBadgeNo);
  f.Field(m_nControl);
  f.Field(m_nPlayerNo);
  f.Field(m_nTeam);
  f.Field(m_nCharaId);
  f.Field(m_nFlight);
  f.Field(m_bFixDir);
  f.Field(m_nInvincible);
  if (v >= 285) f.Field(m_nInvincibleColor);
  f.Field(m_bBlockChara);
  f.Field(m_nScale);
  if (v >= 210) f.Field(m_bScrollSync);
  f.Field(m_nViewKind);
  f.Field(m_nViewRange);
  f.Field(m_nMaxHP);
  f.Field(m_nMaxSP);
  f.Field(m_nStopEase);
  if (v >= 201) f.Field(m_nBodyRect);
  f.Field(m_nBodyPower);
  f.Field(m_nBodyImpact);
  f.Field(m_nHitFx);
  if (v >= 168) f.Field(m_nDefence);
  f.Field(m_nImpactResist);
  f.Field(m_nScore);
  f.Field(m_bSpareFlag);
  f.Field(m_bActGroup);
  f.Field(m_nActGroup);
  f.Field(m_nActArea);
  f.Field(m_nActMode);
  f.String(m_strName);
}

void cCharaDef::Reset() {
  // The drop item is stored outside the registered fields, so Clear does not reach it. The
  // defaults must follow Clear, which would otherwise wipe them.
  m_nDropItem = 0;
  Clear();
  m_vInherit.assign(kGroups, 0);
  m_nControl = 1;
  m_nTeam = 1;
  m_nZ = 3;
  m_bStartFxLoop = 1;
  m_nMaxHP = 10;
  m_nDefence = 0;
  m_nGraphicKind = 1;
  m_nGraphicNo = 0;
  m_nScale = 1;
  m_nStopEase = 10;
  m_bFixDir = 1;
  m_bSpareFlag = 1;
}

namespace {

// A group added in a later version: its flag is inserted (set, so that the
// group is inherited as it used to be) and the later flags move up one.
void InsertInheritFlag(cVector<uint8_t>& v, int nAt) {
  // The list is first brought to full length so that there is room to move into. Copying runs from
  // the top down because going upwards would overwrite each flag before it had been moved. On a
  // list that is already full, the last flag drops off.
  v.resize(cCharaDef::kGroups, 0);
  for (int i = cCharaDef::kGroups - 1; i > nAt; --i) v[static_cast<size_t>(i)] = v[static_cast<size_t>(i - 1)];
  v[static_cast<size_t>(nAt)] = 1;
}

}  // namespace

bool cCharaDef::LoadIn(cReader& r, const cLoadEnv* env) {
  if (!LoadBase(r)) return false;
  m_nX = r.I16();
  m_nY = r.I16();
  m_nDropItem = r.I32();
  if (!LoadValueList(r, m_vInherit) || !ReadCondVector(r, m_vCond) || !ReadFlowList(r, m_vFlow)) return r.Fail();
  // The environment passed in decides this, not the reader's. It filters the record's own flows,
  // before inheritance can replace the whole list.
  if (!EnvOf(env).KeepTestFlows()) RemoveTestFlows(m_vFlow);
  if (r.Older(816)) {
    // Each insertion uses the group numbering of its time, so the steps must run from oldest to
    // newest. For a file older than 168 the defence flag goes in at 27, moves to 28 when 24 is
    // inserted and to 29 when 21 is inserted, which is its place in CharaInheritTable. The body
    // rectangle flag likewise goes from 24 to 25.
    if (r.Older(168)) {
      m_nDefence = 0;
      InsertInheritFlag(m_vInherit, 27);
    }
    if (r.Older(196)) {
      m_nStartFxMode = 0;
      m_nDeathFxMode = 0;
    }
    if (r.Older(201)) {
      m_nBodyRect = 0;
      InsertInheritFlag(m_vInherit, 24);
    }
    // Value 2 was inserted in 206, so 2 becomes 3 while 0 and 1 stay. The byte is compared as
    // signed, which leaves stored values of 128 and above alone.
    if (r.Older(206) && static_cast<int8_t>(m_nBodyRect) >= 2) ++m_nBodyRect;
    if (r.Older(210)) {
      m_bScrollSync = 0;
      InsertInheritFlag(m_vInherit, 21);
    }
    // Shot sheet numbers move up by one and stop at 119: 0 becomes 1, and both 118 and 119 end as
    // 119.
    if (r.Older(219) && m_nGraphicKind == 3) m_nGraphicNo = static_cast<int16_t>(m_nGraphicNo + 1 > 119 ? 119 : m_nGraphicNo + 1);
    // Old files get colour 1, whereas a newly made record has 0.
    if (r.Older(285)) m_nInvincibleColor = 1;
  }
  // Inheritance follows the upgrades because it needs the flags in their present positions, and a
  // copied value must not be upgraded here. Validation comes after it so that inherited indexes
  // are checked too.
  ApplyInherit(env);
  Validate(env);
  return true;
}

void cCharaDef::Save(cWriter& w) {
  // Validation works on the record itself, so saving can correct indexes and remove empty flows in
  // memory as well.
  Validate(w.Env());
  SaveBase(w);
  w.I16(m_nX);
  w.I16(m_nY);
  w.I32(m_nDropItem);
  SaveValueList(w, m_vInherit);
  SaveRecordList(w, m_vCond);
  SaveRecordList(w, m_vFlow);
}

namespace {

using cCopier = void (*)(cCharaDef&, const cCharaDef&);

// Group numbers are not in member order.
constexpr cCopier CharaInheritTable[cCharaDef::kGroups] = {
    [](cCharaDef& d, const cCharaDef& s) { d.m_strName = s.m_strName; },  // 0
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nControl = s.m_nControl;
      d.m_nPlayerNo = s.m_nPlayerNo;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nTeam = s.m_nTeam; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nCharaId = s.m_nCharaId; },
    [](cCharaDef& d, const cCharaDef& s) {
      // The list and the way its entries are combined travel together; a copied list under the old
      // join rule could give a different result.
      d.m_vCond = s.m_vCond;
      d.m_nCondJoin = s.m_nCondJoin;
      d.m_bCondLatch = s.m_bCondLatch;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nDir = s.m_nDir; },  // 5
    [](cCharaDef& d, const cCharaDef& s) { d.m_nCloneCount = s.m_nCloneCount; },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nOffsetX = s.m_nOffsetX;
      d.m_nOffsetStepX = s.m_nOffsetStepX;
      d.m_bOffsetFlipX = s.m_bOffsetFlipX;
    },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nOffsetY = s.m_nOffsetY;
      d.m_nOffsetStepY = s.m_nOffsetStepY;
      d.m_bOffsetFlipY = s.m_bOffsetFlipY;
    },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nGraphicKind = s.m_nGraphicKind;
      d.m_nGraphicNo = s.m_nGraphicNo;
      d.m_nGraphicCell = s.m_nGraphicCell;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nAnimeSet = s.m_nAnimeSet; },  // 10
    [](cCharaDef& d, const cCharaDef& s) { d.m_nZ = s.m_nZ; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_bTransparent = s.m_bTransparent; },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nStartFx = s.m_nStartFx;
      d.m_nStartFxMode = s.m_nStartFxMode;
      d.m_bStartFxLoop = s.m_bStartFxLoop;
    },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nDeathFx = s.m_nDeathFx;
      d.m_nDeathFxMode = s.m_nDeathFxMode;
    },
    [](cCharaDef& d, const cCharaDef& s) {  // 15
      d.m_nBadgeShow = s.m_nBadgeShow;
      d.m_nBadgeNo = s.m_nBadgeNo;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_bFixDir = s.m_bFixDir; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nFlight = s.m_nFlight; },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nInvincible = s.m_nInvincible;
      d.m_nInvincibleColor = s.m_nInvincibleColor;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_bBlockChara = s.m_bBlockChara; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nScale = s.m_nScale; },  // 20
    [](cCharaDef& d, const cCharaDef& s) { d.m_bScrollSync = s.m_bScrollSync; },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nViewKind = s.m_nViewKind;
      d.m_nViewRange = s.m_nViewRange;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nMaxHP = s.m_nMaxHP; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nMaxSP = s.m_nMaxSP; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nBodyRect = s.m_nBodyRect; },  // 25
    [](cCharaDef& d, const cCharaDef& s) { d.m_nBodyPower = s.m_nBodyPower; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nBodyImpact = s.m_nBodyImpact; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nHitFx = s.m_nHitFx; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nDefence = s.m_nDefence; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nImpactResist = s.m_nImpactResist; },  // 30
    [](cCharaDef& d, const cCharaDef& s) { d.m_nStopEase = s.m_nStopEase; },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nActArea = s.m_nActArea;
      d.m_nActMode = s.m_nActMode;
    },
    [](cCharaDef& d, const cCharaDef& s) {
      d.m_nActGroup = s.m_nActGroup;
      d.m_bActGroup = s.m_bActGroup;
    },
    [](cCharaDef& d, const cCharaDef& s) { d.m_nScore = s.m_nScore; },
    [](cCharaDef& d, const cCharaDef& s) { d.m_bSpareFlag = s.m_bSpareFlag; },  // 35
    [](cCharaDef& d, const cCharaDef& s) { d.m_vFlow = s.m_vFlow; },
};

bool DbIndexInRange(int16_t n, int32_t nCount) {
  // A negative index turns into a huge unsigned number and fails the single comparison: -1 becomes
  // 4294967295. A count of zero or less leaves no index in range.
  return static_cast<uint32_t>(static_cast<int32_t>(n)) < static_cast<uint32_t>(nCount < 0 ? 0 : nCount);
}

}  // namespace

// Flags pair with table entries by index, for example 9 for the picture and 36 for the flows. Map
// cell, drop item and palette reference are in no group, so a placed character keeps its own.
void cCharaDef::ApplyInherit(const cLoadEnv* env) { ApplyInheritTable(*this, EnvOf(env), CharaInheritTable); }

void cCharaDef::Validate(const cLoadEnv* env) {
  const cLoadEnv& e = EnvOf(env);
  ValidatePalRef<cCharaDef>(m_nInheritKind, m_nInheritIndex, e);
  if (e.bHasDatabase && m_nGraphicKind == 4 && !DbIndexInRange(m_nGraphicNo, e.nBmpCharaExc)) {
    // Entry 1 when there is one; a list of entry 0 alone can only offer 0.
    m_nGraphicNo = e.nBmpCharaExc >= 2 ? 1 : 0;
  }
  // The byte is read as signed, so 0 and anything from 128 up become 1: 200 counts as -56. Values
  // of 11 to 127 are not limited here.
  if (static_cast<int8_t>(m_nScale) <= 0) m_nScale = 1;
  // Without a database there are no counts to compare with, so the indexes stay as stored. With
  // one, a bad index falls back to entry 0.
  if (e.bHasDatabase) {
    if (!DbIndexInRange(m_nAnimeSet, e.nAnimeSet)) m_nAnimeSet = 0;
    if (!DbIndexInRange(m_nStartFx, e.nCharaEffect)) m_nStartFx = 0;
    if (!DbIndexInRange(m_nDeathFx, e.nCharaEffect)) m_nDeathFx = 0;
    if (!DbIndexInRange(m_nHitFx, e.nEffect)) m_nHitFx = 0;
  }
  // A player-controlled character neither blocks others nor has copies, whatever was stored or
  // inherited.
  if (m_nControl == 0) {
    m_bBlockChara = 0;
    m_nCloneCount = 0;
  }
  for (size_t i = 0; i < m_vFlow.size();) {
    // Normalizing comes first because it may change whether a flow counts as empty. After an erase
    // the next flow slides into position i, so i advances only when a flow is kept; later flows
    // therefore change their index.
    m_vFlow[i].Normalize(env);
    if (m_vFlow[i].IsEmpty()) {
      m_vFlow.erase(m_vFlow.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void cCharaDef::ValidateFlowRefs(const cLoadEnv* env) {
  // Validate does not make this pass, so palette references inside flows are checked only when
  // this is called.
  for (auto& f : m_vFlow) f.ValidatePaletteRefs(env);
}

double cCharaDef::GetOffsetX(int n, int nDir) const {
  // With offset 5 and step 10, copy 2 lies at 25, or at -25 when flipped and facing 1. The flip
  // negates the base offset too, not just the step.
  int v = n * m_nOffsetStepX + m_nOffsetX;
  if (nDir == 1 && m_bOffsetFlipX) v = -v;
  return v;
}

double cCharaDef::GetOffsetY(int n, int nDir) const {
  // The vertical flip depends on the same left or right facing, but has its own switch.
  int v = n * m_nOffsetStepY + m_nOffsetY;
  if (nDir == 1 && m_bOffsetFlipY) v = -v;
  return v;
}
