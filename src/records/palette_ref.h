#pragma once
// Palette references: a kind (0 none, 1 the common palette, 2 the stage
// palette) and an index into that palette's list of the same class. Block,
// character and item definitions name their inheritance source this way;
// blocks name their item, and commands what they summon or give.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/load_env.h"

inline constexpr int8_t PALREF_NONE = 0;
inline constexpr int8_t PALREF_COMMON = 1;
inline constexpr int8_t PALREF_STAGE = 2;

// The index as stored (16 bits), widened and compared unsigned: a negative
// index is always out of range.
inline bool PalIndexInRange(int16_t nIndex, size_t nCount) {
  return static_cast<uint32_t>(static_cast<int32_t>(nIndex)) < nCount;
}

// The palette a kind names; null for any other kind.
inline const cPaletteLists* PaletteOfKind(const cLoadEnv& env, int nKind) {
  if (nKind == PALREF_COMMON) return &env.common;
  if (nKind == PALREF_STAGE) return &env.stage;
  return nullptr;
}

template <class T>
const std::vector<T>* ListOf(const cPaletteLists& p);
template <>
inline const std::vector<cBlockDef>* ListOf<cBlockDef>(const cPaletteLists& p) { return p.pBlocks; }
template <>
inline const std::vector<cCharaDef>* ListOf<cCharaDef>(const cPaletteLists& p) { return p.pCharas; }
template <>
inline const std::vector<cItemDef>* ListOf<cItemDef>(const cPaletteLists& p) { return p.pItems; }

// A reference of kind 1 or 2 past the end of its (known) list becomes kind 0,
// index 0. Any other kind stays as it is.
template <class T>
void ValidatePalRef(int8_t& nKind, int16_t& nIndex, const cLoadEnv& env) {
  if (nKind != PALREF_COMMON && nKind != PALREF_STAGE) return;
  const std::vector<T>* list = ListOf<T>(*PaletteOfKind(env, nKind));
  if (list && !PalIndexInRange(nIndex, list->size())) {
    nKind = 0;
    nIndex = 0;
  }
}

// Copies the groups that d's inherit flags select from the definition its
// reference names. Palette entry 0 is never a source; a reference past the
// end loses its kind (the index stays); a kind other than 1 or 2 copies
// nothing. Groups are copied in ascending order.
template <class T, size_t N>
void ApplyInheritTable(T& d, const cLoadEnv& env, void (*const (&table)[N])(T&, const T&)) {
  if (d.m_nInheritIndex == 0 || d.m_nInheritKind == 0) return;
  const cPaletteLists* pal = PaletteOfKind(env, d.m_nInheritKind);
  if (!pal) return;
  const std::vector<T>* list = ListOf<T>(*pal);
  if (!list) return;  // a palette this load does not know
  if (!PalIndexInRange(d.m_nInheritIndex, list->size())) {
    d.m_nInheritKind = 0;
    return;
  }
  const T& s = (*list)[static_cast<size_t>(d.m_nInheritIndex)];
  const size_t n = std::min(d.m_vInherit.size(), N);
  for (size_t i = 0; i < n; ++i) {
    if (d.m_vInherit[i] != 0) table[i](d, s);
  }
}

class cItemDef;
// The item a reference names: kind 1 the common palette's, kind 2 the stage
// palette's; null for kind 0, any other kind, or an index out of range. The
// pointer stays valid until that list changes (any stage load).
const cItemDef* GetItemData(const cPaletteLists& common, const cPaletteLists& stage, int8_t nKind, int16_t nIndex);
