// The short walk: a few steps from the start to the flag that clears the
// stage, for a quick clear and its results. Not on the world map: it is
// started as a stage file.
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

void WriteGoalStage() {
  std::vector<cBlockDef> blocks = CastBlocks();
  std::vector<cCharaDef> charas = CastCharas();
  std::vector<cItemDef> items = CastItems();
  constexpr int kWidth = 20, kHeight = 15;

  cStageData s;
  StageHeader(s, "The short walk: the flag is near.", kWidth, kHeight, 5, 100, 10);
  s.m_bClearBanner = 1;
  s.m_vRankKinds.assign(kStageRankKinds, 1);
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  PlainBackdrop(s, kBackImages[0]);
  s.m_vArea[0].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[1].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";

  for (int x = 0; x < kWidth; ++x)
    for (int y = 12; y < kHeight; ++y) {
      const int b = y == 12 ? bGrass : bEarth;
      PlaceBlock(s, blocks[static_cast<size_t>(b)], b, x, y);
    }
  PlaceChara(s, charas[static_cast<size_t>(cHero)], cHero, 1, 11);
  PlaceItem(s, items[static_cast<size_t>(iGoalWorld)], iGoalWorld, 5, 11);
  if (!s.SaveToFile("data\\stg4\\goal.stg4_816")) Fail("data\\stg4\\goal.stg4_816");
}

}  // namespace sample
