#pragma once
// An animation of the effect database played once at a stage position: the
// run-effect command's effects and the hit effects of damage.
#include "draw/anim_seq.h"

struct DDSURFACEDATA;

class cEffect {
 public:
  // The run-effect command's effect: top left (x, y) in world pixels, drawn
  // at w x h (stretched when that differs from the entry's cell size).
  cEffect(int nEffect, double x, double y, int w, int h, int bAnimNoAdvance);
  // A hit effect centred on the overlap of the hit rectangles A and B
  // ({left, top, right, bottom}), scaled by s when the entry scales, with
  // two numbers of jitter from the active random context (x first).
  cEffect(int nEffect, const double* lpRectA, const double* lpRectB, int s);

  void LoadFrames(int nEffect);
  // One drawn frame: 1 when the effect is over (the caller removes it).
  int Draw(DDSURFACEDATA* target, int bNoAdvance);

  int m_nEffect = 0;
  double m_dX = 0, m_dY = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_bScaled = 0;
  cAnimSeq m_Anim;
  int m_nUnused[3] = {0, 0, 0};
  int m_bAnimNoAdvance = 0;

 private:
  // The entry's number when it is one of the database with images, else 0
  // (reported once).
  static int CheckNumber(int nEffect);
};

// The overlap of two rectangles {left, top, right, bottom}; all zeros when
// they do not intersect.
void OverlapRect(const double* a, const double* b, double* out);
