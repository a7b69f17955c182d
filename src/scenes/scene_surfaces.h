#pragma once
// The pre-drawn images of the menu scenes (the title menu, the option image):
// one list, owned by the scene that is current.
#include "draw/dd_surface.h"
#include "core/containers.h"

// Rows of the system surfaces that several menu scenes load, draw from and
// release.
inline constexpr int kWindowSkin = 45;  // bmp\Window.bmp: window frames
inline constexpr int kAccessory = 49;   // bmp\Accessory.bmp: cursors and signs

extern cVector<DDSURFACEDATA> SurfMenu;
extern cVector<DDSURFACEINFO> SurfMenuInfo;

// Releases and empties the list.
void ReleaseSurfMenu();
// Adds one blank work surface; false (and the close asked for) on failure.
bool AddSurfMenu(int w, int h, int bColorKey);
// The first image, or null when the list is empty.
DDSURFACEDATA* MenuImage();
// After a loss of the DirectDraw display: every record of the list comes
// back (blank ones with bLost set, for the scene to redraw); 0 when a reload
// failed.
int RestoreSurfMenu();
