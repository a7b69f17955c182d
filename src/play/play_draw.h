#pragma once
// What the play field's drawing shares with the rest of stage play: the
// per-project images loaded for play (special character images, swords,
// effects), the surfaces chosen for the current renderer, the small menu and
// text helpers of the play scene's waiting screens, and the plain drawing of
// a character's current picture.
#include <string>

#include "draw/dd_surface.h"
#include "records/cmd.h"
#include "records/containers.h"

class cChara;
class cStatusItem;

// Special character images: four surfaces per entry from entry 1 (normal,
// mirrored, second set normal and mirrored), entry n at 4n .. 4n + 3.
extern cVector<DDSURFACEDATA> SurfCharaExc;
extern cVector<DDSURFACEINFO> SurfCharaExcInfo;
// Swords: four surfaces per type t from entry 0 (facing 0, facing 1, the
// stretch pair) at 4t .. 4t + 3.
extern cVector<DDSURFACEDATA> SurfSword;
extern cVector<DDSURFACEINFO> SurfSwordInfo;
// Effects: effect n (from 1) on 2n - 2 (normal) and 2n - 1 (mirrored).
extern cVector<DDSURFACEDATA> SurfEffect;
extern cVector<DDSURFACEINFO> SurfEffectInfo;

// Releases the three families above.
void ReleasePlayImages();
// After a loss of the DirectDraw display: the three families and the pictures
// reload from their files, the message pool comes back blank and marked
// (bLost) for its windows. 0 when a reload failed.
int RestorePlaySurfaces();

// The surfaces of the play drawing for the current renderer: the mark sheet
// (43 or 44), the effect work surface (67 or 68) and the scratch surface of
// the character draw handlers (68 or 70).
struct PlaySurfaceChoice {
  int nMarkSheet = 44;
  int nEffectWork = 68;
  int nScratch = 70;
};
extern PlaySurfaceChoice PlaySurfaces;
void SelectPlaySurfaces();
// The renderer draws from the video-memory copies (DirectDraw with
// "DD_VideoStretch" on; never at 8 bits).
int VideoStretch();

// The pause and continue menus: a framed window of the enabled items and
// game texts in Font16, 16 pixels per character and line.
int PlayCmdWindowX(int x, const cVector<cCmd>& items);
void DrawPlayCmdWindow(int x, int y, const cVector<cCmd>& items);
int PlayCenterTextX(int x, int first, int count);
void DrawPlayTextLines(int x, int y, int first, int count);

// The character's current picture at its screen rectangle (no character
// effect); the animation advances unless bFreeze.
void DrawCharaPicture(cChara& chara, DDSURFACEDATA* target, int bFreeze);
// The death display without a death effect: the hero's ends once it has
// lasted longer than the frame rate (frames counted only in advancing draws);
// a stage character's ends at once. 1 when it is over.
int DrawCharaDeath(cChara& chara, DDSURFACEDATA* target, int bFreeze);

// The status bar's layout: the x and width of each shown item (0 for hidden
// ones) with equal gaps; the number of shown items.
int HudLayout(const cVector<cStatusItem>& items, int xs[5], int widths[5]);
