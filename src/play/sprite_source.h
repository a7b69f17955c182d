#pragma once
// Which sheet and which cell an object picture is drawn from: blocks,
// characters, items, shots and the special character images, for the
// object's facing, in the surface set of the current renderer.
#include <cstdint>

struct DDSURFACEDATA;
class cStageObj;

struct cSpriteSrc {
  // Candidates: the first set (video copies), the second set, and the other
  // facing of each as mirror.
  DDSURFACEDATA* lpA = nullptr;
  DDSURFACEDATA* lpB = nullptr;
  DDSURFACEDATA* lpAMirror = nullptr;
  DDSURFACEDATA* lpBMirror = nullptr;
  // The pair the current renderer draws from.
  DDSURFACEDATA* lpSheet = nullptr;
  DDSURFACEDATA* lpMirror = nullptr;
  int bCellSize = 0;      // 0: 32-pixel cells
  uint8_t nCellSize = 1;  // cell size in blocks
  int nSrcX = 0;
  int nSrcY = 0;
};

// The scale a sheet's cells are prepared at: a special image with its own
// cell size holds cells of that many blocks, every other sheet 32-pixel ones.
inline int PreparedScale(const cSpriteSrc& s) { return s.bCellSize ? s.nCellSize : 1; }

// Whether a picture drawn at `nScale` must be stretched from its sheet: the
// sheet's cells are prepared at another scale.
inline bool DrawnScaled(const cSpriteSrc& s, int nScale) { return PreparedScale(s) != nScale; }

// The picture of an object at the screen rectangle (x, y, drawn w x h) with
// the transparent colour: stretched from a cell of the prepared scale times
// the base drawn size when the scales differ, else copied as it is.
void DrawPreparedCell(DDSURFACEDATA* target, int x, int y, int w, int h, const cSpriteSrc& src, int nBaseW,
                      int nBaseH, int nScale);

// The picture kinds of the palette.
enum : int { kPicBlock = 0, kPicChara = 1, kPicItem = 2, kPicShot = 3, kPicSpecial = 4 };

// Owner 1: a character drawn with its facing; 2: an item drawn with its
// animation frame; 0 otherwise.
void SetSpriteSource(cSpriteSrc& out, int nOwner, int nKind, int nIndex, int nFrame, const cStageObj* lpObj,
                     int nExtra);

// The 16 x 16 icon of an object picture (message windows, the drop-item
// mark), with the transparent colour.
void DrawObjectIcon(DDSURFACEDATA* target, int x, int y, int nKind, int nIndex, int nExtra);
