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

// DirectDraw: hands the back buffer to the window thread as the shown frame
// (through the device palette at 8 bits). 1 when shown, 0 without a display.
int DDShowFrame();

// DirectDraw: brings one record back after a loss of the display. A lost
// video-memory record gets bLost = 1 and is reloaded from its file (blank
// ones stay empty for their owner to redraw). False when the reload fails.
bool RestoreSurface(DDSURFACEDATA& sd);

// Test and host hook: the device is lost from now on. Direct3D presents fail
// until DDRestoreSurface runs; DirectDraw loses its video-memory surfaces
// until DDRestore runs.
void DDSimulateDeviceLoss();
bool DDIsDeviceLost();
