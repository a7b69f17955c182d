#pragma once
// The pre-drawn images of the menu scenes (the title menu, the option image):
// one list, owned by the scene that is current.
#include "draw/dd_surface.h"
#include "records/containers.h"

extern cVector<DDSURFACEDATA> SurfMenu;
extern cVector<DDSURFACEINFO> SurfMenuInfo;

// Releases and empties the list.
void ReleaseSurfMenu();
// Adds one blank work surface; false (and the close asked for) on failure.
bool AddSurfMenu(int w, int h, int bColorKey);
// The first image, or null when the list is empty.
DDSURFACEDATA* MenuImage();
