// Pictures built ahead of a scene: the loads take them only when they are
// exactly what the load would build now, and draw the same either way.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "draw/dd_prepare.h"
#include "draw_fixture.h"

namespace draw_prepare_test {

using namespace drawtest;

// A 40 x 20 picture with the transparent green in its first column.
std::vector<uint32_t> Picture(uint32_t base) {
  std::vector<uint32_t> px(40 * 20);
  for (size_t i = 0; i < px.size(); ++i) px[i] = i % 40 == 0 ? 0x00FF00u : base + static_cast<uint32_t>(i);
  return px;
}

std::vector<uint32_t> Texels(const DDSURFACEDATA& sd) {
  std::vector<uint32_t> out;
  const cTexture* t = sd.Texture();
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) out.push_back(t->Get(x, y));
  return out;
}

class PrepareTest : public DrawTest {
 protected:
  void TearDown() override {
    DDDropPreparedPictures();
    DrawTest::TearDown();
  }

  // Two rows of the table, and the character sheet mirrored by cells of 16
  // (built from a second copy of the picture).
  static constexpr int kRows[] = {2, 4};
  void WriteRowPictures() {
    DDSetTransmit(0, 255, 0);
    WriteFile("bmp/Block.bmp", MakeBmp24(40, 20, Picture(0x100000)));
    WriteFile("bmp/Character1.bmp", MakeBmp24(40, 20, Picture(0x200000)));
  }
  // Loads the rows and the mirrored sheet; their texels.
  std::vector<std::vector<uint32_t>> LoadRows() {
    EXPECT_TRUE(DDLoadSurfaces(Surfaces, kRows, 2));
    DDSURFACEDATA& mirrored = New();
    EXPECT_EQ(DDCreateSurfaceFromFile(&mirrored, "bmp\\Character1.bmp", 1, 32, 0, 0, 0, 0, 16, 0, 0), 0);
    return {Texels(Surfaces[2]), Texels(Surfaces[4]), Texels(mirrored)};
  }
  // The orders that prepare what LoadRows loads.
  static std::vector<DDPictureOrder> RowOrders() {
    std::vector<DDPictureOrder> orders;
    DDAddRowOrders(orders, kRows, 2);
    orders.push_back({"bmp\\Character1.bmp", 1, 2});
    return orders;
  }
};

TEST_F(PrepareTest, LoadsTakeThePreparedTexturesAndDrawTheSame) {
  WriteRowPictures();
  const auto built = LoadRows();
  const std::vector<DDPictureOrder> orders = RowOrders();
  DDPreparePictures(orders);
  EXPECT_EQ(DDPreparedPictureCount(), 4);
  EXPECT_EQ(LoadRows(), built);
  EXPECT_EQ(DDPreparedPictureCount(), 0);  // all taken
}

// The workers get no time at all (held back): the loads do not wait for
// them but build every picture themselves at once, the same pictures; the
// workers, let go afterwards, find nothing left to build.
TEST_F(PrepareTest, LoadsDoNotWaitForWorkersThatHaveNotStarted) {
  WriteRowPictures();
  const auto built = LoadRows();
  const std::vector<DDPictureOrder> orders = RowOrders();
  DDHoldPicturePreparation(true);
  DDPreparePictures(orders);
  auto loading = std::async(std::launch::async, [this] { return LoadRows(); });
  // Only a guard against a hang: without the workers the loads never end.
  const bool ended = loading.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  DDHoldPicturePreparation(false);
  ASSERT_TRUE(ended) << "the loads waited for the held workers";
  EXPECT_EQ(loading.get(), built);
  EXPECT_EQ(DDPreparedPictureCount(), 0);
}

TEST_F(PrepareTest, WhatChangedSinceThePreparationIsBuiltAnew) {
  DDSetTransmit(0, 255, 0);
  WriteFile("bmp/Block.bmp", MakeBmp24(40, 20, Picture(0x100000)));
  WriteFile("bmp/Character1.bmp", MakeBmp24(40, 20, Picture(0x200000)));
  std::vector<DDPictureOrder> orders;
  const int rows[] = {2, 4};
  DDAddRowOrders(orders, rows, 2);
  DDPreparePictures(orders);
  ASSERT_EQ(DDPreparedPictureCount(), 2);

  // The file is rewritten (another size, so the change shows whatever the
  // clock's resolution), and the transparent colour becomes another.
  WriteFile("bmp/Character1.bmp", MakeBmp24(41, 20, std::vector<uint32_t>(41 * 20, 0xFF0000u)));
  DDSetTransmit(255, 0, 0);
  EXPECT_TRUE(DDLoadSurfaces(Surfaces, rows, 2));
  EXPECT_EQ(Surfaces[4].nWidth, 41);
  EXPECT_EQ(Px(Surfaces[4], 3, 3), 0u);  // red is the key now
  EXPECT_EQ(Px(Surfaces[2], 0, 0), 0xFF00FF00u);  // green is not
  EXPECT_EQ(Px(Surfaces[2], 1, 0), 0xFF100001u);
  EXPECT_EQ(DDPreparedPictureCount(), 2);  // none fitted: they wait for the drop after the scene's loads
}

TEST_F(PrepareTest, WhatIsNotTakenIsDroppedAndOtherLoadsGoOn) {
  WriteFile("bmp/Block.bmp", MakeBmp24(40, 20, Picture(0x100000)));
  WriteFile("bmp/Item.bmp", MakeBmp24(8, 4, std::vector<uint32_t>(32, 0x334455u)));
  DDPreparePictures({{"bmp\\Block.bmp", 1, 3}, {"bmp\\Missing.bmp", 1, 1}});
  // A picture that was not ordered loads at once, whatever the workers do.
  DDSURFACEDATA& item = New();
  ASSERT_EQ(DDCreateSurfaceFromFile(&item, "bmp\\Item.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(Px(item, 7, 3), 0xFF334455u);
  EXPECT_EQ(DDPreparedPictureCount(), 3);  // the missing file gives none
  DDDropPreparedPictures();
  EXPECT_EQ(DDPreparedPictureCount(), 0);
  // A new order replaces what was prepared before.
  DDPreparePictures({{"bmp\\Block.bmp", 0, 1}});
  DDPreparePictures({{"bmp\\Item.bmp", 0, 2}});
  EXPECT_EQ(DDPreparedPictureCount(), 2);
}

}  // namespace draw_prepare_test
