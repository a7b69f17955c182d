#include "records/flow_cmd.h"

#include <algorithm>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/flow.h"
#include "records/flow_vocab.h"
#include "records/item_def.h"
#include "records/load_env.h"
#include "records/sword_type_def.h"

cFlowCmd::cFlowCmd() = default;
cFlowCmd::cFlowCmd(const cFlowCmd&) = default;
cFlowCmd::cFlowCmd(cFlowCmd&&) noexcept = default;
cFlowCmd& cFlowCmd::operator=(const cFlowCmd&) = default;
cFlowCmd& cFlowCmd::operator=(cFlowCmd&&) noexcept = default;
cFlowCmd::~cFlowCmd() = default;

void cFlowCmd::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nSet);
  f.Field(m_nType);
  f.Field(m_nTime);
  f.Field(m_nTimeStep);
  f.Field(m_bSimul);
  f.Field(m_nSound);
  f.Field(m_bSoundInScreen);
  f.Field(m_nAnime);
  f.String(m_strText);
}

void cFlowCmd::Reset() {
  Clear();
  m_pMove.reset();
  m_pShot.reset();
  m_pCondList.reset();
  m_bSoundInScreen = 1;
}

namespace {

// A part stored behind an int32 presence flag.
template <class T>
bool LoadPart(cReader& r, cPartPtr<T>& part) {
  part.reset();
  if (r.I32() == 0) return r.Ok();
  if (!r.Ok()) return false;
  return part.Create().Load(r);
}

template <class T>
void SavePart(cWriter& w, cPartPtr<T>& part) {
  w.I32(part ? 1 : 0);
  if (part) part->Save(w);
}

bool InTable(uint32_t nIndex, int32_t nCount) { return nIndex < static_cast<uint32_t>(nCount); }

// An index widened as stored and compared unsigned: a negative one is out of range.
template <class T>
bool InList(T nIndex, size_t nCount) {
  return static_cast<uint32_t>(static_cast<int32_t>(nIndex)) < nCount;
}

// What replaces a database number past the end of its list: 1, the first
// entry after the fixed entry 0, when the list has one; else 0.
int32_t DbFallback(int32_t nCount) { return nCount >= 2 ? 1 : 0; }

// The parameters of an old command, read and written by index; an index the
// list does not hold reads 0 and takes no write.
class cParams {
 public:
  explicit cParams(std::vector<int32_t>& v) : m_v(v) {}
  int32_t operator[](int i) const { return i < static_cast<int>(m_v.size()) ? m_v[static_cast<size_t>(i)] : 0; }
  void Set(int i, int32_t value) {
    if (i < static_cast<int>(m_v.size())) m_v[static_cast<size_t>(i)] = value;
  }
  // A stored value at the top of the range wraps round as a 32-bit word
  // does; a hostile file cannot make the addition overflow.
  void Add(int i, int32_t d) {
    Set(i, static_cast<int32_t>(static_cast<uint32_t>((*this)[i]) + static_cast<uint32_t>(d)));
  }
  void Resize(int n) { m_v.resize(static_cast<size_t>(n), 0); }
  void Clear() { m_v.clear(); }
  // Moves i and up one place up inside the vector (the last one falls off)
  // and stores v at i.
  void Insert(int i, int32_t v) {
    if (i >= static_cast<int>(m_v.size())) return;
    for (size_t k = m_v.size() - 1; k > static_cast<size_t>(i); --k) m_v[k] = m_v[k - 1];
    m_v[static_cast<size_t>(i)] = v;
  }

 private:
  std::vector<int32_t>& m_v;
};

// The status-operation parameters moved up when a status was inserted.
void ShiftStatusOp(cParams& p, int nFrom) {
  if (p[0] == 0 && p[3] != 2 && p[4] >= nFrom) p.Add(4, 1);
  if (p[6] == 2 && p[12] != 2 && p[13] >= nFrom) p.Add(13, 1);
}

}  // namespace

bool cFlowCmd::Load(cReader& r) {
  // Commands hold flows that hold commands: the reader bounds the nesting.
  if (!r.Enter()) return false;
  bool ok = LoadBase(r) && LoadPart(r, m_pMove) && LoadPart(r, m_pShot);
  if (ok && !r.Older(764)) ok = LoadPart(r, m_pCondList);
  if (ok) ok = ReadFlowList(r, m_vFlow);
  r.Leave();
  if (ok) ok = LoadValueList(r, m_vParam);
  if (!ok) return r.Fail();
  if (r.Older(816)) Upgrade(r);
  if (!EnvOf(r.Env()).KeepTestFlows()) RemoveTestFlows(m_vFlow);
  Normalize(r.Env());
  return true;
}

void cFlowCmd::Save(cWriter& w) {
  Normalize(w.Env());
  SaveBase(w);
  SavePart(w, m_pMove);
  SavePart(w, m_pShot);
  SavePart(w, m_pCondList);
  SaveRecordList(w, m_vFlow);
  SaveValueList(w, m_vParam);
}

// Brings the parameters of an older file to today's layout. The steps run in
// order; each names today's command where the stored type number differs
// (before 734 the types from "消滅" on were one lower). Item commands take the
// steps of their character-set twin (item type + 15) from type 17 on.
void cFlowCmd::Upgrade(const cReader& r) {
  const bool bItem = m_nSet != 0;
  // The character-set number of the stored type; -1 for item types 0 and 1,
  // which no step touches.
  auto ct = [&]() -> int {
    if (!bItem) return m_nType;
    return m_nType >= 2 ? m_nType + kItemToCharaType : -1;
  };
  cParams p(m_vParam);

  if (r.Older(145) && ct() == 17) p.Resize(9);
  if (r.Older(166) && ct() == 35) {  // BGMの再生
    p.Resize(2);
    p.Set(1, 1);
  }
  if (r.Older(168) && ct() == 22) ShiftStatusOp(p, 10);
  if (r.Older(189) && ct() == 21) {
    p.Resize(16);
    p.Insert(2, 0);
  }
  if (r.Older(194) && ct() == 31) {  // ピクチャーの表示
    p.Resize(15);
    p.Insert(6, 1);
  }
  if (r.Older(195) && (ct() == 29 || ct() == 30)) {  // キャラ/画面エフェクトの実行
    p.Resize(3);
    p.Insert(1, 0);
  }
  if (r.Older(203)) {
    if (ct() == 14 || ct() == 15) p.Clear();
    if (ct() == 16) p.Resize(4);
    if (ct() == 22) ShiftStatusOp(p, 5);
  }
  if (r.Older(210) && ct() == 23 && p[0] != 2 && p[1] >= 6) p.Add(1, 1);
  if (r.Older(219) && ct() == 25 && p[0] == 3) p.Set(1, static_cast<int32_t>(std::min<int64_t>(int64_t{p[1]} + 1, 119)));  // グラフィックの変更
  if (r.Older(220) && ct() == 11 && m_pShot) m_pShot->m_nGraphic = static_cast<int16_t>(std::min(m_pShot->m_nGraphic + 1, 119));
  if (r.Older(514) && ct() == 5 && m_pMove) {
    m_pMove->m_nAngle = 0;
    m_pMove->m_nAngleStep = 0;
    m_pMove->m_bAngleMirror = 1;
  }
  if (r.Older(545)) {
    if (ct() == 19) {
      p.Resize(18);
      p.Set(10, 1);
    }
    if (ct() == 31) {
      p.Resize(15);
      p.Set(11, 0);
    }
  }
  if (r.Older(546) && ct() == 19) p.Set(10, (p[0] == 0 || p[0] == 7) ? 1 : 0);
  if (r.Older(547)) {
    if (ct() == 19) {
      p.Resize(18);
      p.Set(11, 0);
      p.Set(12, 0);
      p.Set(13, 0);
      p.Set(14, 1);
      p.Set(15, 0);
    }
    if (ct() == 31) {
      p.Resize(15);
      p.Set(12, 0);
      p.Set(13, 0);
    }
  }
  if (r.Older(556) && ct() == 19) {
    p.Resize(18);
    p.Set(16, 1);
  }
  if (r.Older(722) && ct() == 17 && p[0] >= 2) p.Add(0, 1);
  if (r.Older(723)) {
    if (ct() == 19) {
      p.Resize(18);
      p.Set(17, 0);
    }
    if (ct() == 31) {
      p.Resize(15);
      p.Set(14, 0);
    }
  }
  if (r.Older(726) && ct() == 37) {  // アレンジ
    p.Resize(5);
    p.Set(0, 11);
  }
  if (r.Older(727) && ct() == 37 && p[0] == 11) {
    for (int th : {2, 3, 4, 14, 15, 16, 17}) {
      if (p[1] >= th) p.Add(1, 1);
    }
  }
  if (r.Older(734)) {
    // "消滅" became type 24; the type byte wraps as a byte does.
    if (ct() >= 24) m_nType = static_cast<int8_t>(m_nType + 1);
    if (ct() == 38 && p[0] >= 24) p.Add(0, 1);  // アレンジ of a type from 24 on
  }
  if (r.Older(747) && ct() == 21) {
    p.Resize(16);
    p.Set(10, 0);
    p.Set(11, 1);
    p.Set(14, 0);
  }
  if (r.Older(760) && ct() == 16 && !bItem) {
    p.Resize(4);
    p.Set(3, 0);
  }
  if (r.Older(764) && ct() == 16 && !bItem) {
    NewCondList(m_pCondList);
    m_pCondList->m_bEnable = 0;
  }
  if (r.Older(767)) {
    // Four target slots replaced the one of before (and the system moved to 5).
    if (ct() == 9 && p[0] >= 4) p.Add(0, 6);
    if (ct() == 20 && m_pMove && m_pMove->m_nDestMode >= 2) m_pMove->m_nDestMode = static_cast<int8_t>(m_pMove->m_nDestMode + 3);
    if (ct() == 21) {
      p.Resize(16);
      p.Insert(0, 0);
    }
    if (ct() == 22) {
      if (p[0] == 0 && p[3] >= 2) p.Add(3, 3);
      if (p[6] == 2 && p[12] >= 2) p.Add(12, 3);
    }
    if (ct() == 23 && p[0] >= 2) p.Add(0, 3);
  }
}

int cFlowCmd::TableParamCount() const {
  if (m_nSet == 0) return InTable(static_cast<uint32_t>(static_cast<int32_t>(m_nType)), kCmdTypeCount) ? CmdTypeTable[m_nType].nParams : -1;
  return InTable(static_cast<uint32_t>(static_cast<int32_t>(m_nType)), kItemCmdTypeCount) ? ItemCmdTypeTable[m_nType].nParams : -1;
}

void cFlowCmd::Normalize(const cLoadEnv* env) {
  const cLoadEnv& e = EnvOf(env);
  if (e.bHasDatabase) {
    if (!InList(m_nAnime, static_cast<size_t>(std::max(e.nAnime, 0)))) m_nAnime = 0;
    if (!InList(m_nSound, static_cast<size_t>(std::max(e.nSound, 0)))) m_nSound = 0;
  }
  // A type outside its table runs nothing and keeps no parameters.
  const int nParams = TableParamCount();
  m_vParam.resize(static_cast<size_t>(std::max(nParams, 0)), 0);

  if (e.bHasDatabase && nParams > 0) {
    // The character-set type, for the item types that share its checks.
    const int ct = m_nSet == 0 ? m_nType : (m_nType >= 2 ? m_nType + kItemToCharaType : -1);
    auto clamp = [&](int32_t nCount, int32_t nFallback) {
      if (!InList(m_vParam[0], static_cast<size_t>(std::max(nCount, 0)))) m_vParam[0] = nFallback;
    };
    switch (ct) {
      case 27: clamp(e.nAnimeSet, 0); break;
      case 28: clamp(e.nAnime, DbFallback(e.nAnime)); break;
      case 29: clamp(e.nEffect, DbFallback(e.nEffect)); break;
      case 30: clamp(e.nCharaEffect, DbFallback(e.nCharaEffect)); break;
      case 31: clamp(e.nScrEffect, DbFallback(e.nScrEffect)); break;
      case 32: clamp(e.nPicture, DbFallback(e.nPicture)); break;
      case 35: clamp(e.nSound, DbFallback(e.nSound)); break;
      case 36: clamp(e.nBgm, DbFallback(e.nBgm)); break;
      default: break;
    }
  }

  if (e.bHasDatabase && m_nSet == 0 && m_nType == 12 && m_pShot) {
    // A sword lasts as long as its frames, at most 9999.
    const auto& swords = e.vSwordFrameTimes;
    if (!InList(m_pShot->m_nMoveType, swords.size())) m_pShot->m_nMoveType = 0;
    if (!swords.empty())
      m_nTime = static_cast<int16_t>(SwordDuration(swords[static_cast<size_t>(m_pShot->m_nMoveType)]));
  }

  for (auto& f : m_vFlow) f.Normalize(env);
}

namespace {

template <class T>
size_t ListSize(const std::vector<T>* p) {
  return p ? p->size() : 0;
}

// The item list of a palette reference kind (1 common, 2 stage), or null.
const std::vector<cItemDef>* ItemsOfKind(const cLoadEnv& e, int nKind) {
  if (nKind == 1) return e.common.pItems;
  if (nKind == 2) return e.stage.pItems;
  return nullptr;
}

const cPaletteLists* PaletteOfChoice(const cLoadEnv& e, int nChoice) {
  if (nChoice == 0) return &e.common;
  if (nChoice == 1) return &e.stage;
  return nullptr;
}

}  // namespace

void cFlowCmd::ValidatePaletteRefs(const cLoadEnv* env) {
  const cLoadEnv& e = EnvOf(env);
  if (m_nSet == 0 && (m_nType == 11 || m_nType == 12) && m_pShot) {
    const auto* items = ItemsOfKind(e, m_pShot->m_nItemKind);
    if (items && !InList(m_pShot->m_nItemIndex, items->size())) {
      m_pShot->m_nItemKind = 0;
      m_pShot->m_nItemIndex = 0;
    }
  }
  if (m_nSet == 0 && m_nType >= 13 && m_nType <= 15 && m_pShot) {
    if (const cPaletteLists* pal = PaletteOfChoice(e, m_pShot->m_nSummonPal)) {
      bool bKnown = false;
      size_t n = 0;
      if (m_nType == 13) {
        bKnown = pal->pBlocks != nullptr;
        n = ListSize(pal->pBlocks);
      } else if (m_nType == 14) {
        bKnown = pal->pCharas != nullptr;
        n = ListSize(pal->pCharas);
      } else {
        bKnown = pal->pItems != nullptr;
        n = ListSize(pal->pItems);
      }
      if (bKnown && !InList(m_pShot->m_nSummonIndex, n)) m_pShot->m_nSummonIndex = 1;
    }
  }
  if ((m_nSet == 0 && m_nType == 25) || (m_nSet != 0 && m_nType == 10)) {
    if (m_vParam.size() >= 2) {
      const cPaletteLists* pal = PaletteOfChoice(e, m_vParam[0]);
      if (pal && pal->pItems && !InList(m_vParam[1], pal->pItems->size())) m_vParam[1] = 1;
    }
  }
  for (auto& f : m_vFlow) f.ValidatePaletteRefs(env);
}

bool ReadCmdList(cReader& r, std::vector<cFlowCmd>& v) {
  int32_t n = 0;
  if (!r.Count(n, cFlowCmd::kMinBytes)) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  for (auto& c : v) {
    if (!c.Load(r)) return r.Fail();
  }
  return r.Ok();
}
