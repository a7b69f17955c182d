// The map of blocks: row pitch and cell indexes, and the outside of the map
// read as open space by every reader.
#include "play/map_block.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/dtoi.h"
#include "map_fixture.h"

namespace play_map_block_test {

using MapGeometry = PlayMap;

TEST_F(MapGeometry, PitchIsThePowerOfTwoAboveTheWidthWithBorders) {
  struct Case {
    int w, pitch, shift;
  } cases[] = {{12, 32, 5}, {13, 64, 6}, {0, 32, 5}, {44, 64, 6}, {45, 128, 7}};
  for (const Case& c : cases) {
    int shift = 0;
    EXPECT_EQ(MapPitchFor(c.w, shift), c.pitch) << c.w;
    EXPECT_EQ(shift, c.shift) << c.w;
  }
  ASSERT_TRUE(ResetMapBlocks(12, 15));
  EXPECT_EQ(MapBlocks.size(), 35u * 32u);
  EXPECT_EQ(MapCellIndex(10, 10), 330);  // stage cell (0, 0)
  EXPECT_EQ(MapBlocks[330].m_nHitKind, 0);  // every cell starts empty
  EXPECT_EQ(MapBlocks[330].m_nGraphicNo, 0);
  // A map whose cell count does not fit an int is refused.
  EXPECT_FALSE(ResetMapBlocks(1 << 20, 1 << 20));
  EXPECT_EQ(MapBlocks.size(), 35u * 32u);
}

TEST_F(MapGeometry, OutsideTheMapIsEmptyAndNeverWrapsIntoAnotherRow) {
  ASSERT_TRUE(ResetMapBlocks(12, 15));  // 32 columns, pitch 32
  MapCellToWrite(0, 1).m_nHitKind = 1;
  MapCellToWrite(31, 0).m_nHitKind = 1;
  EXPECT_EQ(MapCellIndex(32, 0), -1);  // would be (0, 1) if combined first
  EXPECT_EQ(MapCellAt(32, 0).m_nHitKind, 0);
  EXPECT_EQ(MapCellIndex(-1, 1), -1);  // would be (31, 0)
  EXPECT_EQ(MapCellAt(-1, 1).m_nHitKind, 0);
  EXPECT_EQ(MapCellIndex(0, 35), -1);
  // Whatever a caller writes into the outside cell is gone for the next.
  MapCellToWrite(0, 99).m_nHitKind = 1;
  EXPECT_EQ(MapCellAt(0, 99).m_nHitKind, 0);
  EXPECT_EQ(MapCellAt(0, 1).m_nHitKind, 1);
  EXPECT_EQ(MapCellAt(31, 0).m_nHitKind, 1);
  // So is whatever a reader writes into a cell nothing was written into.
  MapCellAt(5, 5).m_nHitKind = 1;
  EXPECT_EQ(MapCellAt(5, 5).m_nHitKind, 0);
}

TEST_F(MapGeometry, TallBodyAtTheBottomEdgeMeetsOpenSpace) {
  // A body that stands on the last row of the world samples one row past it.
  cStageChara& c = MakeChara(3, 0);
  c.m_dY = (15 + 20) * 32 - c.m_nHeight;
  c.OnMovedY();
  c.m_bFalling = 0;
  c.m_dSpeedY = 0;
  StickToGround(c);
  EXPECT_EQ(c.m_dSpeedY, 0);
  EXPECT_EQ(CheckWallsY(c), 0);
  EXPECT_EQ(c.HitsMapCells(), 0);
}

TEST_F(MapGeometry, DamagedPositionsMeetOnlyOpenSpace) {
  Floor(5);
  cStageChara& c = MakeChara(3, 4);
  c.m_nBaseHeight = c.m_nBaseWidth = 0;  // steps of -1 from the sample start
  for (double v : {std::nan(""), 1e300, -1e300}) {
    c.m_dX = c.m_dY = c.m_dRight = c.m_dBottom = v;
    c.m_nCellLeft = c.m_nCellTop = c.m_nCellRight = c.m_nCellBottom = DtoI(v) >> 5;
    EXPECT_EQ(CheckWallsX(c), 0);
    EXPECT_EQ(CheckWallsY(c), 0);
    EXPECT_EQ(c.HitsMapCells(), 0);
    StickToGround(c);
  }
}

TEST_F(MapGeometry, StepDownIsFollowedInsteadOfWalkingIntoTheAir) {
  Floor(5, 0, 4);
  Floor(6, 5, 10);
  cStageChara& c = MakeChara(4, 4);
  c.m_bFalling = 0;
  c.m_dSpeedY = 0;
  c.m_dX = CellLeft(5) - 8;  // straddles the ledge, the lower floor just ahead
  c.OnMovedX();
  c.m_dSpeedX = 2;
  StickToGround(c);
  EXPECT_DOUBLE_EQ(c.m_dSpeedY, 7 / 2.0);
  // With the old rule a non-negative speed grows by 1.
  SystemData.m_bOldGroundStick = 1;
  c.m_dSpeedY = 0.25;
  StickToGround(c);
  EXPECT_DOUBLE_EQ(c.m_dSpeedY, 1.25);
}

}  // namespace play_map_block_test
