/*
 * Turns an object picture, given as a kind and a running index, into a surface and a pixel
 * position on it, and draws such pictures. SetSpriteSource fills in both surface sets with their
 * mirrors, then picks the pair for the current renderer; DrawPreparedCell takes that result and
 * copies or stretches the cell. DrawObjectIcon works apart from them: it takes no cSpriteSrc and
 * reads fixed sheets whatever the renderer. Both drawing functions do nothing without a target.
 */
#include "play/sprite_source.h"

#include "draw/dd_blit.h"
#include "draw/dd_surface.h"
#include "play/play_draw.h"
#include "play/stage_obj.h"
#include "records/database.h"

namespace {

// Rows of the surface table.
constexpr int kBlockA = 2, kBlockB = 3;
constexpr int kCharaA = 4, kCharaB = 22;  // 8 sheets, normal and mirrored each
constexpr int kCharaSheets = 8;
constexpr int kShotCellsA = 63, kShotCellsB = 64;  // the cell sheets built at stage load
constexpr int kItemA = 40, kItemB = 41, kItemMini = 42;

DDSURFACEDATA* Row(int i) { return &Surfaces[i]; }

DDSURFACEDATA* CharaSheet(int set, int sheet, int facing) {
  // The two facings of a sheet lie in neighbouring rows: sheet 3 mirrored in the first set is row
  // 4 + 2 * 3 + 1 = 11. A sheet number out of range becomes 0, which keeps the row inside the set.
  if (sheet < 0 || sheet >= kCharaSheets) sheet = 0;
  return Row(set + 2 * sheet + (facing ? 1 : 0));
}

DDSURFACEDATA* Exc(int i) {
  return i >= 0 && static_cast<size_t>(i) < SurfCharaExc.size() ? &SurfCharaExc[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void SetSpriteSource(cSpriteSrc& out, int nOwner, int nKind, int nIndex, int nFrame, const cStageObj* lpObj,
                     int nExtra) {
  out.bCellSize = 0;
  out.nCellSize = 1;
  const int facing = lpObj && lpObj->m_nDir == 1 ? 1 : 0;
  const int n = nIndex;
  switch (nKind) {
    case kPicBlock:
      out.lpA = out.lpAMirror = Row(kBlockA);
      out.lpB = out.lpBMirror = Row(kBlockB);
      // Cells run down columns of 15: index 47 is column 3, row 2, so it reads from (96, 64).
      out.nSrcX = (n / 15) * 32;
      out.nSrcY = (n % 15) * 32;
      break;
    case kPicChara: {
      const int sheet = n / 15;
      int face = facing;
      int col = nFrame + nExtra;
      if (nOwner != 1) {
        // Frames 20 and above come from the other facing's sheet.
        face = nFrame >= 20 ? 1 : 0;
        col = nFrame >= 20 ? nFrame - 20 : nFrame;
      }
      out.lpA = CharaSheet(kCharaA, sheet, face);
      out.lpB = CharaSheet(kCharaB, sheet, face);
      out.lpAMirror = CharaSheet(kCharaA, sheet, !face);
      out.lpBMirror = CharaSheet(kCharaB, sheet, !face);
      out.nSrcX = col * 32;
      out.nSrcY = (n % 15) * 32;
      // A cell outside its sheet falls back to the first cell of sheet 1.
      const DDSURFACEDATA* s = out.lpA;
      // An index of -1 still gives sheet 0, because integer division drops the fraction, but its
      // remainder of -1 makes nSrcY -32, which this test catches.
      if (sheet < 0 || sheet >= kCharaSheets || out.nSrcX < 0 || out.nSrcY < 0 || out.nSrcX >= s->nWidth ||
          out.nSrcY >= s->nHeight) {
        out.lpA = Row(kCharaA);
        out.lpB = Row(kCharaB);
        out.lpAMirror = Row(kCharaA + 1);
        out.lpBMirror = Row(kCharaB + 1);
        out.nSrcX = out.nSrcY = 0;
      }
      break;
    }
    case kPicItem:
      out.lpA = out.lpAMirror = Row(kItemA);
      out.lpB = out.lpBMirror = Row(kItemB);
      // Items lie 64 pixels apart, and for owner 2 nExtra steps 32 pixels within that: item 31
      // with nExtra 1 reads from (160, 32).
      out.nSrcX = (n / 15) * 64 + (nOwner == 2 ? nExtra * 32 : 0);
      out.nSrcY = (n % 15) * 32;
      break;
    case kPicShot: {
      const int face = nOwner == 1 ? facing : 0;
      // Both sets point at the same cell sheet, so the renderer makes no difference for shots.
      out.lpA = out.lpB = Row(face ? kShotCellsB : kShotCellsA);
      out.lpAMirror = out.lpBMirror = Row(face ? kShotCellsA : kShotCellsB);
      out.nSrcX = (n / 30) * 64;
      out.nSrcY = (n % 30) * 32;
      break;
    }
    case kPicSpecial: {
      const int face = nOwner == 1 ? facing : 0;
      // Each image takes four entries, two facings for each set: image 2 with face 1 uses 9 and
      // 11, with 8 and 10 as mirrors.
      out.lpA = Exc(4 * n + face);
      out.lpAMirror = Exc(4 * n + (face ^ 1));
      out.lpB = Exc(4 * n + 2 + face);
      out.lpBMirror = Exc(4 * n + 2 + (face ^ 1));
      const cBmpCharaExcDef& def = Database.m_vBmpCharaExc.At(n);
      const int f = nOwner == 1 ? nFrame + nExtra : nFrame;
      def.CellPos(f, out.nSrcX, out.nSrcY);
      if (def.m_bCellSize) {
        // The same cell size the cell position was worked out with.
        out.bCellSize = def.m_bCellSize;
        out.nCellSize = static_cast<uint8_t>(def.CellEdge() / 32);
      }
      break;
    }
    default:
      break;
  }
  // An unknown kind also gets here, with the candidates still as the caller left them in `out`.
  const bool video = VideoStretch() != 0;
  out.lpSheet = video ? out.lpA : out.lpB;
  out.lpMirror = video ? out.lpAMirror : out.lpBMirror;
}

void DrawPreparedCell(DDSURFACEDATA* target, int x, int y, int w, int h, const cSpriteSrc& src, int nBaseW,
                      int nBaseH, int nScale) {
  if (!target || !src.lpSheet) return;
  const int p = PreparedScale(src);
  // With a 32 x 32 base and cells prepared at scale 2, a 64 x 64 source is stretched unless nScale
  // is 2 as well.
  if (DrawnScaled(src, nScale))
    DDStretchBlt(target, x, y, w, h, src.lpSheet, src.nSrcX, src.nSrcY, nBaseW * p, nBaseH * p, DDBLT_TRANS);
  else DDBlt(target, x, y, w, h, src.lpSheet, src.nSrcX, src.nSrcY, DDBLT_TRANS);
}

void DrawObjectIcon(DDSURFACEDATA* target, int x, int y, int nKind, int nIndex, int nExtra) {
  if (!target) return;
  const int n = nIndex;
  switch (nKind) {
    case kPicBlock:
      DDStretchBlt(target, x, y, 16, 16, Row(kBlockB), (n / 15) * 32, (n % 15) * 32, 32, 32, DDBLT_TRANS);
      break;
    case kPicChara:
      DDStretchBlt(target, x, y, 16, 16, CharaSheet(kCharaB, n / 15, 0), nExtra * 32, (n % 15) * 32, 32, 32,
                   DDBLT_TRANS);
      break;
    case kPicItem:
      // This sheet's pictures are already 16 pixels high, so they are copied, while the other
      // kinds are shrunk.
      DDBlt(target, x, y, 16, 16, Row(kItemMini), (n / 15) * 32, (n % 15) * 16, DDBLT_TRANS);
      break;
    case kPicShot:
      DDStretchBlt(target, x, y, 16, 16, Row(kShotCellsA), (n / 30) * 64, (n % 30) * 32, 32, 32, DDBLT_TRANS);
      break;
    case kPicSpecial: {
      DDSURFACEDATA* sheet = Exc(4 * n + 2);
      if (!sheet) break;
      const cBmpCharaExcDef& def = Database.m_vBmpCharaExc.At(n);
      int sx = 0, sy = 0;
      def.CellPos(nExtra, sx, sy);
      const int edge = def.CellEdge();
      DDStretchBlt(target, x, y, 16, 16, sheet, sx, sy, edge, edge, DDBLT_TRANS);
      break;
    }
    default:
      break;
  }
}
