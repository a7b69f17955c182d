/*
 * Resolves an item reference to a pointer into the palette's own list.
 */
#include "records/palette_ref.h"

#include "records/item_def.h"

const cItemDef* GetItemData(const cPaletteLists& common, const cPaletteLists& stage, int8_t nKind, int16_t nIndex) {
  const std::vector<cItemDef>* list = nKind == PALREF_COMMON ? common.pItems : nKind == PALREF_STAGE ? stage.pItems : nullptr;
  // Index 0 is accepted here, unlike in ApplyInheritTable.
  if (!list || !PalIndexInRange(nIndex, list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(nIndex)];
}
