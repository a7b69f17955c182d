// The sheet and cell of object pictures: characters by facing and frame,
// shots, items, blocks and the special character images with their cell
// sizes.
#include "play/sprite_source.h"

#include <gtest/gtest.h>

#include "draw/dd_surface.h"
#include "play/stage_obj.h"
#include "records/database.h"

namespace play_sprite_source_test {

class SpriteSource : public ::testing::Test {
 protected:
  cVector<cBmpCharaExcDef> savedExc_;
  void SetUp() override {
    savedExc_ = Database.m_vBmpCharaExc;
    for (int i = 4; i < 38; ++i) Surfaces[i].nWidth = 640, Surfaces[i].nHeight = 480;
  }
  void TearDown() override {
    for (int i = 4; i < 38; ++i) Surfaces[i].nWidth = Surfaces[i].nHeight = 0;
    Database.m_vBmpCharaExc = savedExc_;
  }
};

TEST_F(SpriteSource, CharacterCellsByFacingAndFrame) {
  cStageObj o;
  o.m_nDir = 1;
  cSpriteSrc s;
  // Facing right draws from the right-facing copy of sheet 2 (index 17).
  SetSpriteSource(s, 1, kPicChara, 17, 3, &o, 1);
  EXPECT_EQ(s.lpA, &Surfaces[4 + 2 * 1 + 1]);
  EXPECT_EQ(s.lpAMirror, &Surfaces[4 + 2 * 1]);
  EXPECT_EQ(s.lpB, &Surfaces[22 + 2 * 1 + 1]);
  EXPECT_EQ(s.nSrcX, 4 * 32);
  EXPECT_EQ(s.nSrcY, 2 * 32);
  // Other owners: frame 20 and above from the second facing's sheet.
  SetSpriteSource(s, 2, kPicChara, 0, 25, &o, 0);
  EXPECT_EQ(s.lpA, &Surfaces[5]);
  EXPECT_EQ(s.nSrcX, 160);
  // A cell outside its sheet: the first cell of sheet 1.
  SetSpriteSource(s, 1, kPicChara, 16, 30, &o, 0);
  EXPECT_EQ(s.lpA, &Surfaces[4]);
  EXPECT_EQ(s.lpB, &Surfaces[22]);
  EXPECT_EQ(s.nSrcX, 0);
  EXPECT_EQ(s.nSrcY, 0);
}

TEST_F(SpriteSource, ShotsItemsAndBlocks) {
  cSpriteSrc s;
  SetSpriteSource(s, 0, kPicShot, 31, 0, nullptr, 0);
  EXPECT_EQ(s.nSrcX, 64);
  EXPECT_EQ(s.nSrcY, 32);
  SetSpriteSource(s, 2, kPicItem, 16, 0, nullptr, 1);
  EXPECT_EQ(s.nSrcX, 64 + 32);
  EXPECT_EQ(s.nSrcY, 32);
  SetSpriteSource(s, 0, kPicBlock, 16, 0, nullptr, 0);
  EXPECT_EQ(s.lpA, &Surfaces[2]);
  EXPECT_EQ(s.lpB, &Surfaces[3]);
  EXPECT_EQ(s.nSrcX, 32);
  EXPECT_EQ(s.nSrcY, 32);
  EXPECT_EQ(s.bCellSize, 0);
  EXPECT_EQ(s.nCellSize, 1);
}

TEST_F(SpriteSource, SpecialImagesCutByTheirCellSize) {
  Database.m_vBmpCharaExc.resize(4);
  Database.m_vBmpCharaExc[1].m_bCellSize = 1;
  Database.m_vBmpCharaExc[1].m_nCellSize = 2;
  Database.m_vBmpCharaExc[2].m_bCellSize = 0;
  Database.m_vBmpCharaExc[3].m_bCellSize = 1;
  Database.m_vBmpCharaExc[3].m_nCellSize = 0;  // damaged: taken as 1 block
  cSpriteSrc s;
  SetSpriteSource(s, 0, kPicSpecial, 1, 9, nullptr, 0);
  EXPECT_EQ(s.nSrcX, 64);
  EXPECT_EQ(s.nSrcY, 64);
  EXPECT_EQ(s.bCellSize, 1);
  EXPECT_EQ(s.nCellSize, 2);
  SetSpriteSource(s, 0, kPicSpecial, 2, 17, nullptr, 0);
  EXPECT_EQ(s.nSrcX, 32);
  EXPECT_EQ(s.nSrcY, 32);
  SetSpriteSource(s, 0, kPicSpecial, 3, 17, nullptr, 0);
  EXPECT_EQ(s.nSrcX, 32);
  EXPECT_EQ(s.nSrcY, 32);
}

}  // namespace play_sprite_source_test
