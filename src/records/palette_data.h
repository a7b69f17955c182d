#pragma once
// The common palette of a project (data\CommonPalette.cplt4): the block,
// character and item definitions every stage can name with a kind-1 palette
// reference. Entry 0 of each list is a fixed default entry, and after a load
// or a check each list holds at least two entries.
#include "records/block_def.h"
#include "records/chara_def.h"
#include "core/containers.h"
#include "records/item_def.h"
#include "records/load_env.h"
#include "records/record.h"

// int32 count, then that many definitions, each starting from a default
// entry and read with LoadIn(r, &env) (inheritance and checks against `env`).
// The list is emptied first. Palettes and stages read their lists with it; a
// stage's placement lists put an int32 0 before each element (bLeadingZero).
// A raised cancel flag in `env` fails the read between elements.
template <class T>
bool ReadDefList(cReader& r, std::vector<T>& v, const cLoadEnv& env, bool bLeadingZero = false) {
  int32_t n = 0;
  if (!r.Count(n, T::kMinBytes + (bLeadingZero ? 4 : 0))) return false;
  v.clear();
  v.resize(static_cast<size_t>(n));
  for (auto& d : v) {
    if (env.Cancelled()) return r.Fail();
    if (bLeadingZero) r.I32();
    if (!d.LoadIn(r, &env)) return r.Fail();
  }
  return r.Ok();
}

class cPaletteData : public cRecord {
 public:
  cVector<cBlockDef> m_vBlock = cVector<cBlockDef>(1);
  cVector<cCharaDef> m_vChara = cVector<cCharaDef>(1);
  cVector<cItemDef> m_vItem = cVector<cItemDef>(1);

  // No registered fields: the record part starts with int32 0, int32 0.
  void RegisterFields(cFields&, uint32_t) override {}
  // Reads the three lists in file order. While they fill, kind-1 references
  // resolve against this palette itself (entries not read yet are defaults).
  // Entry 0 then takes the fixed defaults, every inherit flag is cleared,
  // and the palette is checked.
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;  // checks against the writer's environment, then writes

  // Fills short lists up to two entries and checks every entry against the
  // environment's database and stage palette (kind 1 is this palette).
  void Validate(const cLoadEnv* env);

  // This palette as the common palette of a load environment.
  cPaletteLists Lists() const { return {&m_vBlock, &m_vChara, &m_vItem}; }

 private:
  // The environment with this palette as the common one.
  cLoadEnv OwnEnv(const cLoadEnv* env) const;
};
