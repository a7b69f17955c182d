#pragma once
// End of frame, the virtual back buffer, and recovery after a device loss.
#include "draw/dd_surface.h"

void DDSetVirtualBackBuffer(int bOn);
void DDCopyVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src);

// Waits for the frame time (the installed frame wait), then hands the finished
// back buffer to the window thread. 0 when the device is lost, else 1.
int DDPresent(int nFrameRate, int nOverlay, DDSURFACEDATA* lpFont);

// Recreates every texture after a device loss: loaded pictures come back from
// their files, blank ones come back empty with bLost set for their owners to
// redraw, then the fonts are restored. Run only while no frame is being drawn.
int DDRestoreSurface();
bool DDRestore();

// Test and host hook: the device is lost from now on (presents fail) until
// DDRestoreSurface runs.
void DDSimulateDeviceLoss();
bool DDIsDeviceLost();
