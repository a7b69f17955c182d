#include "scenes/scene_surfaces.h"

#include "core/log.h"
#include "app/main_window.h"
#include "core/window_messages.h"
#include "draw/dd_create.h"
#include "draw/dd_present.h"
#include "draw/dd_services.h"

cVector<DDSURFACEDATA> SurfMenu;
cVector<DDSURFACEINFO> SurfMenuInfo;

void ReleaseSurfMenu() {
  DDReleaseSurfaceVector(SurfMenu);
  SurfMenu.clear();
  SurfMenuInfo.clear();
}

bool AddSurfMenu(int w, int h, int bColorKey) {
  if (DDAddSurface(SurfMenu, SurfMenuInfo, w, h, bColorKey, 0, 0, 0)) return true;
  // A surface that cannot be made is the out-of-memory failure, as for the
  // blank rows of the surface table.
  ReportLog("AddSurfMenu : a surface of %d x %d cannot be made", w, h);
  DDOutOfMemory();
  PostMainWindow(WM_CLOSE, 0, 0);
  return false;
}

int RestoreSurfMenu() {
  for (DDSURFACEDATA& sd : SurfMenu)
    if (!RestoreSurface(sd)) return 0;
  return 1;
}

DDSURFACEDATA* MenuImage() {
  if (SurfMenu.empty()) return nullptr;
  return &SurfMenu.At(0);
}
