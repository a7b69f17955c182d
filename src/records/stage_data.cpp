/*
 * Reads, checks, repairs and writes one stage body, and derives the stepping values that play
 * computes with. Load fills the lists in file order, gives fields an old version lacks their
 * values, and only then runs HeaderInRange, Validate and FlowsWithinBounds, so each check sees
 * upgraded data. Saving validates first and then shares WriteBody with the replay writer, which
 * mixes one stage's header with another's placements. Palette references resolve through an
 * environment that points into the stage's own lists, so the palettes have to be in place before
 * the placements that refer to them.
 */
#include "records/stage_data.h"

#include <algorithm>
#include <cmath>

#include "records/flow_unroll.h"
#include "records/index_fields.h"
#include "records/load_env.h"
#include "records/palette_data.h"

cStageData StageData;
cStageData StageData_Org;

// Before version 125 the file holds one side flag, the left one, followed by all four margins.
void cStageIntSet::RegisterFields(cFields& f, uint32_t nVersion) {
  f.Field(m_bLeft);
  if (nVersion >= 125) {
    f.Field(m_bRight);
    f.Field(m_bTop);
    f.Field(m_bBottom);
  }
  f.Field(m_nLeft);
  f.Field(m_nRight);
  f.Field(m_nTop);
  f.Field(m_nBottom);
}

void cStageIntSet::Set(int a, int b, int c, int d, int e, int f, int g, int h) {
  m_bLeft = a;
  m_bRight = b;
  m_bTop = c;
  m_bBottom = d;
  m_nLeft = e;
  m_nRight = f;
  m_nTop = g;
  m_nBottom = h;
}

// The values are set after Clear() so that it cannot undo them; a version older than 61 or 62
// leaves some of them in effect.
cBgLayer::cBgLayer() {
  Clear();
  m_bShow = 1;
  m_nFillColor = 16;
  m_dRateX = 0.1;
  m_dRateY = 0.1;
}

void cBgLayer::RegisterFields(cFields& f, uint32_t nVersion) {
  if (nVersion >= 62) f.Field(m_bShow);
  f.Field(m_bFill);
  f.Field(m_nFillColor);
  f.Field(m_nLayerSide);
  if (nVersion >= 61) {
    f.Field(m_dRateX);
    f.Field(m_dRateY);
    f.Field(m_bAutoX);
    f.Field(m_bAutoY);
  } else {
    // The old values are skipped, not converted: the two rates occupy 8 bytes that must be
    // consumed for the image name to be read from the right place. The layer keeps the rates of
    // its constructor, 0.1 each, because ReadBaseList builds fresh elements.
    f.Discard(4, 1);  // the rates were 4-byte values then
    f.Discard(4, 1);
  }
  f.String(m_strImage);
  if (nVersion >= 62) {
    f.Field(m_dPosX);
    f.Field(m_dPosY);
  } else if (nVersion == 61) {
    // Version 61 alone stored the position as two 4-byte values; older files have none, so nothing
    // may be skipped for them.
    f.Discard(4, 1);
    f.Discard(4, 1);
  }
}

cStageData::cStageData() : m_vNames(kStageNames) { SetDefaults(); }

// The order of these calls is the file layout, so a field can be neither moved nor dropped, the
// reserved ones included. A field added later needs a version gate here and, where zero is not the
// right value for older files, an assignment among the upgrades in Load.
void cStageData::RegisterFields(cFields& f, uint32_t v) {
  f.Field(m_nWidth);
  f.Field(m_nReserved1);
  f.Field(m_nReserved2);
  f.Field(m_nHeight);
  f.Field(m_bLimitLeft);
  f.Field(m_bLimitRight);
  f.Field(m_bLimitTop);
  f.Field(m_bLimitBottom);
  f.Field(m_nLimitLeft);
  f.Field(m_nLimitRight);
  f.Field(m_nLimitTop);
  f.Field(m_nLimitBottom);
  f.Field(m_nFps);
  f.Field(m_bTimeLimit);
  f.Field(m_nTimeLimit);
  f.Field(m_nTimeWarn);
  f.Field(m_bAutoScrollX);
  f.Field(m_bAutoScrollY);
  f.Field(m_nScrollSpeedX);
  f.Field(m_nScrollSpeedY);
  f.Field(m_dGravity);
  f.Field(m_nHitLevel);
  f.Field(m_nHitChecks);
  f.Field(m_nBgm);
  if (v >= 166) f.Field(m_bBgmLoop);
  if (v >= 199) f.Field(m_bKeepBgm);
  f.Field(m_bLayered);
  f.Field(m_bCarryIn);
  f.Field(m_bCarryOut);
  if (v >= 183) f.Field(m_bShowHud);
  if (v >= 184) f.Field(m_bNoPause);
  f.Field(m_bIntroBanner);
  if (v >= 225) f.Field(m_bIntroBanner2);
  f.Field(m_bClearBanner);
  f.Field(m_bOverBanner);
  if (v >= 200) {
    f.Field(m_nHeroBoxAW);
    f.Field(m_nHeroBoxAH);
    f.Field(m_nHeroBoxBW);
    f.Field(m_nHeroBoxBH);
  }
  f.Field(m_nHeroW);
  f.Field(m_nHeroH);
  if (v >= 155) {
    f.Field(m_nHeroW2);
    f.Field(m_nHeroH2);
  }
  f.Field(m_nHeroBox1W);
  f.Field(m_nHeroBox1H);
  f.Field(m_nHeroBox2W);
  f.Field(m_nHeroBox2H);
  if (v >= 200) {
    f.Field(m_nHeroAlignA);
    f.Field(m_nHeroAlignB);
  }
  if (v >= 155) {
    f.Field(m_bHeroSizeSw);
    f.Field(m_bHeroSizeSw2);
  }
  // Boxes in the order 1, 3, 4, 2; box 1 came last.
  if (v >= 200) f.Field(m_vHitBoxShow[0]);
  f.Field(m_vHitBoxShow[2]);
  f.Field(m_vHitBoxShow[3]);
  f.Field(m_vHitBoxShow[1]);
  if (v >= 200) f.Field(m_vHitBoxColor[0]);
  f.Field(m_vHitBoxColor[2]);
  f.Field(m_vHitBoxColor[3]);
  f.Field(m_vHitBoxColor[1]);
  if (v >= 200) {
    f.Field(m_nCharaBoxAW);
    f.Field(m_nCharaBoxAH);
    f.Field(m_nCharaBoxBW);
    f.Field(m_nCharaBoxBH);
  }
  f.Field(m_nCharaW);
  f.Field(m_nCharaH);
  if (v >= 155) {
    f.Field(m_nCharaW2);
    f.Field(m_nCharaH2);
  }
  f.Field(m_nCharaW3);
  f.Field(m_nCharaH3);
  if (v >= 200) {
    f.Field(m_nCharaAlignA);
    f.Field(m_nCharaAlignB);
  }
  if (v >= 155) {
    f.Field(m_bCharaSizeSw);
    f.Field(m_bCharaSizeSw2);
  }
  f.Field(m_nItemW);
  f.Field(m_nItemH);
  f.Field(m_nShotW);
  f.Field(m_nShotH);
  f.Field(m_nReservedW);
  f.Field(m_nReservedH);
  f.Field(m_nShotW2);
  f.Field(m_nShotH2);
  f.Field(m_nReserved3);
  f.Field(m_nReserved4);
  f.Field(m_nReserved5);
  f.Field(m_nViewExtraX);
  f.Field(m_nViewExtraY);
  // These values come from SetHitLevel and are in the layout all the same; m_nFallStep is derived
  // with them but has no place in the file.
  f.Field(m_nSubSteps);
  f.Field(m_dSubSteps);
  f.Field(m_dSubSteps2);
  f.Field(m_dSpeedLimit);
  f.Field(m_dGravityStep);
  f.Field(m_dSpeedLimitStep);
  f.Field(m_nFallWait);
  f.Field(m_bHitOnScreenOnly);
  f.Field(m_nHeroPerAttackerInv);
  f.Field(m_nHeroInv);
  f.Field(m_nCharaPerAttackerInv);
  f.Field(m_nCharaInv);
  f.String(m_strText);
}

void cStageData::SetDefaults() {
  Clear();
  m_vPlacedBlocks.clear();
  m_vPlacedCharas.clear();
  m_vPlacedItems.clear();
  m_vPalBlocks.clear();
  // Each palette starts with entry 0 alone; Validate extends it to two entries before the stage is
  // saved.
  m_vPalBlocks.resize(1);
  m_vPalCharas.clear();
  m_vPalCharas.resize(1);
  m_vPalItems.clear();
  m_vPalItems.resize(1);
  m_nFps = 60;
  m_nTimeLimit = 200;
  m_nTimeWarn = 20;
  m_dGravity = 0.4;
  m_nHitLevel = 10;
  m_bLayered = 1;
  m_bShowHud = 1;
  m_bIntroBanner2 = 1;
  m_bClearBanner = 1;
  m_bOverBanner = 1;
  m_bHitOnScreenOnly = 1;
  m_nHeroPerAttackerInv = 30;
  m_nCharaPerAttackerInv = 30;
  m_vBgLayers.clear();
  m_vBgLayers.resize(1);
  m_vBgLayers[0].m_bFill = 1;
  // A new stage has all five ranking kinds on, while Load pads a short list from a file with 0,
  // that is off.
  m_vRankKinds.assign(kStageRankKinds, 1);
  m_vArea[0].Set(0, 0, 0, 0, 0, 0, 0, 0);
  m_vArea[1].Set(0, 0, 0, 0, 0, 0, 0, 0);
  m_vArea[2].Set(0, 0, 0, 0, 0, 0, 0, 0);
  m_vArea[3].Set(1, 1, 1, 1, 0, 0, 0, 0);
  m_vArea[4].Set(1, 1, 1, 1, 10, 10, 10, 10);
  m_nHeroBoxAW = 16, m_nHeroBoxAH = 24, m_nHeroBoxBW = 16, m_nHeroBoxBH = 16;
  m_nHeroW = 16, m_nHeroH = 24;
  m_nHeroW2 = 16, m_nHeroH2 = 16;
  m_nHeroBox1W = 12, m_nHeroBox1H = 8;
  m_nHeroBox2W = 16, m_nHeroBox2H = 16;
  m_nHeroAlignA = 1, m_nHeroAlignB = 0;
  m_bHeroSizeSw = 1, m_bHeroSizeSw2 = 0;
  m_nCharaBoxAW = 16, m_nCharaBoxAH = 24, m_nCharaBoxBW = 16, m_nCharaBoxBH = 16;
  m_nCharaW = 12, m_nCharaH = 24;
  m_nCharaW2 = 12, m_nCharaH2 = 16;
  m_nCharaW3 = 30, m_nCharaH3 = 30;
  m_nCharaAlignA = 1, m_nCharaAlignB = 0;
  m_bCharaSizeSw = 1, m_bCharaSizeSw2 = 0;
  m_nItemW = 28, m_nItemH = 28;
  m_nShotW = 16, m_nShotH = 16;
  m_nReservedW = 16, m_nReservedH = 16;
  m_nShotW2 = 16, m_nShotH2 = 16;
  m_nReserved3 = 16, m_nReserved4 = 16, m_nReserved5 = 1;
  // Has to follow the assignments of gravity and hit level, since it reads both: level 10 with
  // gravity 0.4 gives 10 sub-steps and a gravity step of 0.4 / 100 = 0.004.
  SetHitLevel(m_nHitLevel);
}

namespace {

// The environment of this stage's own lists: kind 2 is the stage itself.
cLoadEnv StageEnv(const cLoadEnv* env, cStageData& stage) {
  // A copy of the caller's environment with just the stage lists replaced. It holds pointers to
  // the list objects, not to their elements: resizing a palette leaves it valid, but the stage has
  // to outlive it.
  cLoadEnv e = EnvOf(env);
  e.stage = {&stage.m_vPalBlocks, &stage.m_vPalCharas, &stage.m_vPalItems};
  return e;
}

// Every element holds at least its two counts and, with a string, its length.
template <class T>
bool ReadBaseList(cReader& r, std::vector<T>& v, const cLoadEnv& env, size_t minElemBytes) {
  int32_t n = 0;
  if (!r.Count(n, minElemBytes)) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  for (auto& e : v) {
    // Cancellation is polled before each element, and a cancelled read ends as a failed one,
    // leaving the list partly filled.
    if (env.Cancelled() || !e.LoadBase(r)) return r.Fail();
  }
  return r.Ok();
}

template <class T>
void WritePlaced(cWriter& w, std::vector<T>& v) {
  w.I32(static_cast<int32_t>(v.size()));
  for (auto& e : v) {
    // The int32 0 belongs to the layout of placed lists only; palette lists are written without
    // it.
    w.I32(0);
    e.Save(w);
  }
}

bool Within(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }
// Both ends are included. The bound is 64 bits wide, so negating any int32 limit cannot overflow.
bool Within(int64_t v, int64_t bound) { return Within(v, -bound, bound); }

// v = min(v, limit), the limit computed without overflow.
void ClampMax(int32_t& v, int64_t limit) {
  // Only ever lowers v; a value already below the limit stays, even a negative one.
  if (v > limit) v = static_cast<int32_t>(limit);
}

}  // namespace

bool cStageData::Load(cReader& r) {
  // Cleared first, so that a plain read failure is not reported with the reason of an earlier
  // refusal.
  m_eRefusal = eStageRefusal::kNone;
  if (!LoadBase(r)) return false;
  if (!LoadValueList(r, m_vRankKinds)) return false;
  for (auto& a : m_vArea) {
    if (!a.LoadBase(r)) return false;
  }
  // Built before the palettes are read, which works because it points to the list objects that the
  // next calls fill.
  const cLoadEnv env = StageEnv(r.Env(), *this);
  if (!ReadDefList(r, m_vPalBlocks, env, false) || !ReadDefList(r, m_vPalCharas, env, false) ||
      !ReadDefList(r, m_vPalItems, env, false))
    return r.Fail();
  // Entry 0 is put back to its reset state whatever the file held there, before any placement is
  // read against the palette.
  if (!m_vPalBlocks.empty()) m_vPalBlocks[0].Reset();
  if (!m_vPalCharas.empty()) m_vPalCharas[0].Reset();
  if (!m_vPalItems.empty()) m_vPalItems[0].Reset();
  // Placed items are emptied like the others, so nothing of the previous
  // stage (conditions an old file lacks) survives into this one.
  if (!ReadDefList(r, m_vPlacedBlocks, env, true) || !ReadDefList(r, m_vPlacedCharas, env, true) ||
      !ReadDefList(r, m_vPlacedItems, env, true))
    return r.Fail();
  // Runs before Validate and the flow count, so neither gets to work on characters or items with
  // an index field out of range.
  if (!AllIndexFieldsInRange(m_vPalCharas) || !AllIndexFieldsInRange(m_vPalItems) ||
      !AllIndexFieldsInRange(m_vPlacedCharas) || !AllIndexFieldsInRange(m_vPlacedItems))
    return r.Fail();
  if (!ReadBaseList(r, m_vBgLayers, env, 12) || !ReadBaseList(r, m_vNames, env, 12)) return r.Fail();
  m_nReadMarker = r.Older(173) ? 0 : r.I32();  // the stage loader checks it before reading
  if (!r.Ok()) return false;

  if (r.Older(155)) {
    // These files know one size per object, so the second size repeats the first: a 16 x 24 hero
    // gets 16 x 24 for both, with the size switches off.
    m_nHeroW2 = m_nHeroW;
    m_nHeroH2 = m_nHeroH;
    m_nCharaW2 = m_nCharaW;
    m_nCharaH2 = m_nCharaH;
    m_bHeroSizeSw = m_bHeroSizeSw2 = 0;
    m_bCharaSizeSw = m_bCharaSizeSw2 = 0;
  }
  if (r.Older(166)) m_bBgmLoop = 1;
  if (r.Older(181)) {
    // The resize comes first because At(3) and At(4) need five entries. Kinds 3 and 4 are then
    // switched off even if the old file held values there.
    m_vRankKinds.resize(kStageRankKinds, 0);
    m_vRankKinds.At(3) = 0;
    m_vRankKinds.At(4) = 0;
  } else if (m_vRankKinds.size() < kStageRankKinds) {
    // Kinds 0-4 are read by index everywhere.
    m_vRankKinds.resize(kStageRankKinds, 0);
  }
  if (r.Older(183)) m_bShowHud = 1;
  if (r.Older(184)) m_bNoPause = 0;
  if (r.Older(199)) m_bKeepBgm = 0;
  if (r.Older(200)) {
    // Not the same as SetDefaults: here characters get 16 x 30 for both placement boxes and 1 for
    // the second alignment, where a new stage has heights 24 and 16 and alignment 0.
    m_nHeroBoxAW = 16, m_nHeroBoxAH = 24, m_nHeroBoxBW = 16, m_nHeroBoxBH = 16;
    m_nHeroAlignA = 1, m_nHeroAlignB = 0;
    m_vHitBoxShow[0] = 0;
    m_vHitBoxColor[0] = 5;
    m_nCharaBoxAW = 16, m_nCharaBoxAH = 30, m_nCharaBoxBW = 16, m_nCharaBoxBH = 30;
    m_nCharaAlignA = 1, m_nCharaAlignB = 1;
  }
  // Off for old files, though a new stage starts with it on.
  if (r.Older(225)) m_bIntroBanner2 = 0;
  // Older files are brought to exactly 1000 names, cutting or padding the list; from 754 on the
  // stored count stands.
  if (r.Older(754)) m_vNames.resize(kStageNames);
  // Checked after the upgrades: a field an old file lacks has been given its
  // value by now, not kept from whatever stage was read before.
  if (!HeaderInRange()) {
    // HeaderInRange gives no reason, so the map size is tested again to tell an oversized map from
    // damage. A negative side leaves the refusal at kNone.
    if (CheckMapSize(m_nWidth, m_nHeight) == eMapSize::kTooLarge) m_eRefusal = eStageRefusal::kMapTooLarge;
    return r.Fail();
  }
  // Comes after the range check, which guarantees a usable map size for the clamping, and before
  // the flow count, which then works on corrected definitions.
  Validate(&env);
  if (!FlowsWithinBounds(env.pCancel)) {
    m_eRefusal = eStageRefusal::kFlowsTooLong;
    return r.Fail();
  }
  return r.Ok();
}

eMapSize CheckMapSize(int32_t w, int32_t h) {
  // Negative wins over too large: -1 x 40000 is kNegative. A side of 0 is accepted.
  if (w < 0 || h < 0) return eMapSize::kNegative;
  // Each side first: their product is then far inside int64.
  if (w > kMaxMapSide || h > kMaxMapSide) return eMapSize::kTooLarge;
  // The limit is 2,097,152 cells, itself allowed: 32767 x 64 = 2,097,088 passes, 32767 x 65 =
  // 2,129,855 does not.
  return int64_t{w} * h > kMaxMapCells ? eMapSize::kTooLarge : eMapSize::kOk;
}

bool cStageData::FlowsWithinBounds(const std::atomic<bool>* cancel) {
  // Stays -1 when the stage's total is what goes over, which tells that case from a single
  // character's excess.
  m_nRefusedChara = -1;
  int64_t total = 0;
  auto within = [&](const cVector<cCharaDef>& v, bool placed) {
    for (const cCharaDef& d : v) {
      const int64_t cost = UnrolledCost(d, kMaxCharaUnrolledCmds, cancel);
      if (cost > kMaxCharaUnrolledCmds) {
        // The index counts within the list being walked, placed or palette; the member does not
        // say which.
        m_nRefusedChara = static_cast<int>(&d - v.data());
        return false;
      }
      // A placed definition is unrolled in place, then copied by each
      // character made from it (the placement and its clones).
      const int64_t copies = placed ? std::max<int64_t>(d.m_nCloneCount, 0) + 2 : 1;
      total += cost * copies;
      if (total > kMaxStageUnrolledCmds) return false;
    }
    return true;
  };
  // The total runs on from the placed characters into the palette, whose entries count once each.
  return within(m_vPlacedCharas, true) && within(m_vPalCharas, false);
}

bool cStageData::HeaderInRange() const {
  if (CheckMapSize(m_nWidth, m_nHeight) != eMapSize::kOk) return false;
  // Validate lowers a limit beyond the map's far side; one below the map
  // is kept as stored, but its pixel must be computable.
  constexpr int32_t kMaxCell = kMaxWorldPixel / 32;
  // The lowest cell allowed is -(2^28 / 32) = -8,388,608. No upper test is needed, as Validate
  // brings large limits down to the map.
  for (int32_t v : {m_nLimitLeft, m_nLimitRight, m_nLimitTop, m_nLimitBottom})
    if (v < -kMaxCell) return false;
  for (const cStageIntSet& a : m_vArea)
    for (int32_t v : {a.m_nLeft, a.m_nRight, a.m_nTop, a.m_nBottom})
      if (!Within(v, kMaxCell)) return false;
  if (!Within(m_nViewExtraX, kMaxWorldPixel) || !Within(m_nViewExtraY, kMaxWorldPixel)) return false;
  // The finite test is needed for NaN, which compares false with everything and would pass the
  // size test alone.
  if (!std::isfinite(m_dGravity) || std::fabs(m_dGravity) > kMaxGravity) return false;
  // Negative counts pass, being taken as 0.
  if (m_nHitChecks > kMaxHitChecks) return false;
  for (int32_t v : {m_nHeroBoxAW, m_nHeroBoxAH, m_nHeroBoxBW, m_nHeroBoxBH, m_nHeroW, m_nHeroH, m_nHeroW2,
                    m_nHeroH2, m_nHeroBox1W, m_nHeroBox1H, m_nHeroBox2W, m_nHeroBox2H, m_nCharaBoxAW,
                    m_nCharaBoxAH, m_nCharaBoxBW, m_nCharaBoxBH, m_nCharaW, m_nCharaH, m_nCharaW2, m_nCharaH2,
                    m_nCharaW3, m_nCharaH3, m_nItemW, m_nItemH, m_nShotW, m_nShotH, m_nShotW2, m_nShotH2})
    if (!Within(v, kMaxBoxSide)) return false;
  for (int i = 0; i < 4; ++i)
    if (!Within(m_vHitBoxShow[i], 0, kHitBoxShowModes - 1) || !Within(m_vHitBoxColor[i], 0, kHitBoxColors - 1))
      return false;
  // The bound is 2147483647 / 100 = 21,474,836 frames, so even 100 sub-steps per frame give
  // 2,147,483,600, which fits an int.
  for (int32_t v : {m_nHeroPerAttackerInv, m_nHeroInv, m_nCharaPerAttackerInv, m_nCharaInv})
    if (!Within(v, kMaxInvincibleFrames)) return false;
  // Only the hero's placement reads its player number: its input record.
  const int hero = FindHero();
  // A stage without a hero passes; the index test comes second because FindHero returns -1 then.
  if (hero >= 0 && !IndexInRange(m_vPlacedCharas.At(static_cast<size_t>(hero)).m_nPlayerNo, kPlayerInputs))
    return false;
  return true;
}

// Takes the placements from this stage and everything else from h, which is this stage itself in
// an ordinary save. The order has to match Load step by step.
void cStageData::WriteBody(cWriter& w, cStageData& h) {
  h.SaveBase(w);
  SaveValueList(w, h.m_vRankKinds);
  for (auto& a : h.m_vArea) a.SaveBase(w);
  // The definitions check themselves with this stage as their kind-2 palette.
  const cLoadEnv* outer = w.Env();
  // Built from this stage and not from h, because the placements written below belong to this
  // stage's palettes.
  const cLoadEnv env = StageEnv(outer, *this);
  w.SetEnv(&env);
  SaveRecordList(w, h.m_vPalBlocks);
  SaveRecordList(w, h.m_vPalCharas);
  SaveRecordList(w, h.m_vPalItems);
  WritePlaced(w, m_vPlacedBlocks);
  WritePlaced(w, m_vPlacedCharas);
  WritePlaced(w, m_vPlacedItems);
  // The writer holds a pointer to the local env, so the outer one has to be back before this
  // method returns.
  w.SetEnv(outer);
  SaveRecordList(w, h.m_vBgLayers);
  SaveRecordList(w, h.m_vNames);
  w.I32(kStageEndMarker);
}

// Saving can change the stage in memory, since Validate corrects limits, music number, palettes
// and placements in place.
void cStageData::Save(cWriter& w) {
  Validate(w.Env());
  WriteBody(w, *this);
}

// Does not call Validate, so neither stage gets its limits clamped or its palettes extended on
// this path.
void cStageData::WriteForReplay(cWriter& w, cStageData& header) { WriteBody(w, header); }

void cStageData::Validate(const cLoadEnv* env) {
  // The view is 20 x 15 cells.
  ClampMax(m_nLimitLeft, int64_t{m_nWidth} - 20);
  // With a map 100 cells wide, the left limit goes to at most 80 and the right one to at most 99.
  // A map narrower than the view gives a negative left limit: width 10 allows at most -10.
  ClampMax(m_nLimitRight, int64_t{m_nWidth} - 1);
  ClampMax(m_nLimitTop, int64_t{m_nHeight} - 15);
  ClampMax(m_nLimitBottom, int64_t{m_nHeight} - 1);

  // The hit values derived are those of the stage in play, whichever stage
  // is checked here.
  cStageData* inPlay = env && env->pStageInPlay ? env->pStageInPlay : &StageData;
  inPlay->SetHitLevel(inPlay->m_nHitLevel);

  const cLoadEnv e = StageEnv(env, *this);
  // The unsigned comparison catches negative numbers too: -1 turns into 4294967295 and is reset to
  // 0. Without a database there is no count to compare with, and the number is kept.
  if (e.bHasDatabase && static_cast<uint32_t>(m_nBgm) >= static_cast<uint32_t>(e.nBgm)) m_nBgm = 0;

  // Extended before the loops below, so the added entries are validated as well and references are
  // checked against the final palette sizes.
  if (m_vPalBlocks.size() < 2) m_vPalBlocks.resize(2);
  if (m_vPalCharas.size() < 2) m_vPalCharas.resize(2);
  if (m_vPalItems.size() < 2) m_vPalItems.resize(2);
  for (auto* v : {&m_vPalBlocks, &m_vPlacedBlocks}) {
    for (auto& b : *v) {
      b.Validate(&e);
      b.ValidateItemRef(&e);
    }
  }
  for (auto* v : {&m_vPalCharas, &m_vPlacedCharas}) {
    for (auto& c : *v) {
      c.Validate(&e);
      c.ValidateFlowRefs(&e);
    }
  }
  for (auto* v : {&m_vPalItems, &m_vPlacedItems}) {
    for (auto& i : *v) {
      i.Validate(&e);
      i.ValidateCmdRefs(&e);
    }
  }
}

// With several matching placements the first in list order is the hero, so reordering the placed
// characters can change who it is.
int cStageData::FindHero() const {
  for (size_t i = 0; i < m_vPlacedCharas.size(); ++i) {
    const cCharaDef& c = m_vPlacedCharas[i];
    if (c.m_nGraphicNo != 0 && c.m_nControl == 0) return static_cast<int>(i);
  }
  return -1;
}

// Splits a frame into b sub-steps and scales speed and gravity to match. Level 10 gives b = 10,
// speed limit 60 and 6 per sub-step; level 15 gives b = 5 with the same limit of 60, so 12 per
// sub-step. It reads m_dGravity, so it has to run again whenever gravity changes.
void cStageData::SetHitLevel(int level) {
  m_nHitLevel = level;
  // A level below 1 would divide by zero and a huge one would stall every
  // frame: derive from a level in range, keep the stored one.
  const int l = level < 1 ? 1 : level;
  int b = (l <= 10 || l >= 20) ? l : l - 10;  // 11-19 reuse 1-9 sub-steps
  // Level 150 is cut to 100 sub-steps; the speed limit follows the cut value and becomes 600,
  // still 6 per sub-step.
  if (b > kMaxSubSteps) b = kMaxSubSteps;
  m_nSubSteps = b;
  m_dSubSteps = b;
  m_nFallStep = 6 * b;
  m_dSubSteps2 = static_cast<double>(b) * b;
  m_dSpeedLimit = (l >= 11 && l <= 19) ? 60.0 : 6.0 * b;
  m_nFallWait = 8 * b;
  m_dSpeedLimitStep = m_dSpeedLimit / b;
  // Divided by the square because gravity adds to the speed b times a frame and the speed moves
  // the object b times: 0.4 at b = 5 gives 0.016.
  m_dGravityStep = m_dGravity / m_dSubSteps2;
}

// Placements are left alone, so the caller has to restore them by itself. Copying a stage onto
// itself does nothing.
void cStageData::CopyRestorable(const cStageData& src) {
  if (&src == this) return;
  CopyValues(src);
  m_vBgLayers = src.m_vBgLayers;
  m_vNames = src.m_vNames;
  for (int i = 0; i < 5; ++i) m_vArea[i] = src.m_vArea[i];
  m_vRankKinds = src.m_vRankKinds;
  // Play may rewrite a palette definition in place (an arrangement inside an
  // item's command list run by the get-item command): every attempt starts
  // from the lists as loaded.
  m_vPalBlocks = src.m_vPalBlocks;
  m_vPalCharas = src.m_vPalCharas;
  m_vPalItems = src.m_vPalItems;
}
