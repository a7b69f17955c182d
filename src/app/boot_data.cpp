/*
 * Lists the renderer choice and the no-ask flag in record order.
 */
#include "app/boot_data.h"

cBootData BootData;

void cBootData::RegisterFields(cFields& f, uint32_t /*nVersion*/) {
  f.Field(nDirect3D);
  f.Field(bNoAsk);
}
