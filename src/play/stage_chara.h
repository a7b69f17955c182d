#pragma once
// A character of the stage that is not the hero: placed in the stage file,
// summoned by a flow or a shot. It adds its set-up from a definition with the
// stage's body and hit sizes, the drop item it carries, the rules that decide
// when it acts, its act and its movement steps.
#include <cstdint>
#include <vector>

#include "play/chara.h"
#include "play/item_obj.h"

struct DDSURFACEDATA;

class cStageChara : public cChara {
 public:
  cStageChara() = default;
  ~cStageChara() override = default;

  // Set-up from a definition (its scale byte 0 is stored back as 1), with the
  // drop item it carries (or none), at a start position; nLevel is the copy
  // index of the placement.
  void Setup(int nSerial, cCharaDef& def, const cItemObj* lpItem, double x, double y, int nLevel,
             cChara* lpParent);
  // Onto a stage cell: left = (column + border) x 32 + offset + 0.5.
  void PlaceAtCell(int nCol, int nRow);

  void ScaleHitRects(int nScale) override;
  void UpdateRectsX() override;
  void UpdateRectsY() override;
  int OnMovedX() override;
  int OnMovedY() override;
  // Side codes: MoveX gives 4 for a held edge (3); MoveY gives 8 for a flying
  // body held at the world's edge (3, 6) and 7 for a walking one below the
  // stage (5, 6).
  int MoveX() override;
  int MoveY() override;
  int Act(int bDeath) override;
  void Jump(cJumpArgs& r) override;
  cItemObj* GetDropItem() override { return &m_DropItem; }
  void CopyChara(const cChara& other) override;

  // The activity pass: in view by the view rule (marking the appearance
  // group), and whether the character acts this sub-step.
  int UpdateInView(std::vector<uint8_t>& groups);
  int UpdateActing(std::vector<uint8_t>& groups);
  // The drop-item mark over the character: hidden 63 and shown 33 of every
  // 96 drawn frames. Returns 1 when the mark is to be drawn this frame (the
  // drawing code draws it); the counter advances only while it could show.
  int StepItemMark();
  // Steps the mark and draws the drop item's icon over the character when it
  // shows.
  void DrawItemIcon(DDSURFACEDATA* target);

  int m_bInView = 0;
  int m_bActing = 0;
  cItemObj m_DropItem;
  int m_nItemMarkCount = 0;
  int m_bIgnoreViewX = 0;
  int m_bIgnoreViewY = 0;
  int m_bStarted = 0;
  int m_nUnused = 0;
};
