#pragma once
// The sample game's database and common palette as the player loads them,
// for the tests that read the written game (run inside its folder).
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/database.h"
#include "records/item_def.h"
#include "records/load_env.h"
#include "records/palette_data.h"
#include "records/project_load.h"

namespace e2e {

struct SampleCommon {
  // The stage in play while the common palette loads: one default entry in
  // each list, as at start-up.
  std::vector<cBlockDef> noBlocks = std::vector<cBlockDef>(1);
  std::vector<cCharaDef> noCharas = std::vector<cCharaDef>(1);
  std::vector<cItemDef> noItems = std::vector<cItemDef>(1);
  cLoadEnv env;
  cPaletteData common;

  // Database, then data\CommonPalette.cplt4; 1 on success.
  int Load() {
    if (Database.Load() != 1) return 0;
    Database.FillLoadEnv(env);
    env.stage = {&noBlocks, &noCharas, &noItems};
    return LoadCommonPalette(common, env);
  }
};

}  // namespace e2e
