// Drawing an item through the real blits: its picture cell, the mark drawn
// over it from the mark sheet (15 marks per column), and nothing at all for
// a hidden item.
#include <gtest/gtest.h>

#include "../draw/draw_fixture.h"
#include "play/item_obj.h"

namespace play_item_draw_test {

class ItemDraw : public drawtest::DrawTest {
 protected:
  // A sheet whose every pixel holds its own position: 0xFF, sheet tag, y, x.
  static void Sheet(int row, uint32_t tag) {
    ASSERT_TRUE(DDCreateSurface(&Surfaces[row], 128, 480, 1, 0, 0, 0, 0));
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 128; ++x)
        Surfaces[row].Texture()->Row32(y)[x] = 0xFF000000u | tag << 16 | static_cast<uint32_t>(y << 8 | (x & 0xFF));
  }
  static cItemObj Item(int graphic, int mark, int hidden) {
    cItemObj item;
    item.m_Item.m_nGraphicNo = static_cast<int16_t>(graphic);
    item.m_Item.m_nGraphicKind = 2;
    item.m_Item.m_nBadgeShow = mark >= 0 ? 1 : 0;
    item.m_Item.m_nBadgeNo = static_cast<int16_t>(mark < 0 ? 0 : mark);
    item.m_Item.m_bTransparent = static_cast<uint8_t>(hidden);
    item.m_nSpriteW = item.m_nSpriteH = 32;
    item.m_rcScreen[0] = 100;
    item.m_rcScreen[1] = 60;
    return item;
  }
};

TEST_F(ItemDraw, PictureMarkAndHidden) {
  Sheet(40, 0x40);  // row 41 is its alias in this renderer
  Sheet(43, 0x43);
  DDSURFACEDATA& target = Make(320, 240, {});
  // Item 16 without a mark: the first frame of its cell, (64, 32) of the sheet.
  cItemObj plain = Item(16, -1, 0);
  plain.Draw(&target, 1);
  EXPECT_EQ(Px(target, 100, 60), 0xFF400000u | 32 << 8 | 64);
  EXPECT_EQ(Px(target, 131, 91), 0xFF400000u | 63 << 8 | 95);
  // Mark 16 comes from the second column, second row of the mark sheet.
  target.Texture()->Clear(0);
  cItemObj marked = Item(16, 16, 0);
  marked.Draw(&target, 1);
  EXPECT_EQ(Px(target, 100, 60), 0xFF430000u | 32 << 8 | 32);
  EXPECT_EQ(Px(target, 131, 91), 0xFF430000u | 63 << 8 | 63);
  // Hidden: neither picture nor mark.
  target.Texture()->Clear(0);
  cItemObj hidden = Item(16, 16, 1);
  hidden.Draw(&target, 1);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Px(target, x, y), 0u) << x << "," << y;
  for (int row : {40, 43}) DDReleaseSurfaceData(&Surfaces[row]);
}

}  // namespace play_item_draw_test
