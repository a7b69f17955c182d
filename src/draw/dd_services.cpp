#include "draw/dd_services.h"

#include <algorithm>
#include <vector>

#include "core/exit_status.h"
#include "core/frame_timing.h"
#include "core/message_box.h"
#include "draw/anim_seq_db.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_font.h"
#include "draw/dd_present.h"
#include "host/close_request.h"
#include "host/message_queue.h"
#include "host/sleep.h"
#include "ja_text.h"

namespace {

std::function<void(const std::string&)> gErrorBox;
std::function<void(int)> gFrameWait;
std::function<void()> gFontRestore;
std::vector<int (*)()> gSurfaceOwners;

}  // namespace

// Direct3D waits for the frame time in its present; DirectDraw frames are
// paced by the shell's frame gate, and its present is a copy.
int DDFramePresent(int nFrameRate) {
  if (lpDTCon) return DDPresent(nFrameRate, 0, nullptr);
  DDShowFrame();
  return 1;
}
void DDFrameRestoreDevice() { DDRestoreSurface(); }

// DirectDraw, at the top of every frame after a loss of the display: the
// table rows, the owners' records, then the fonts' digit strips, which are
// redrawn when they lived in video memory. A frame with nothing lost does no
// restore work.
int DDFrameRestoreSurfaces() {
  if (lpDTCon || !DDIsDeviceLost()) return 1;
  if (!DDRestore()) return 0;
  for (int (*owner)() : gSurfaceOwners)
    if (!owner()) return 0;
  for (int i = 0; i < 3; ++i) {
    DDSURFACEDATA& sd = DigitSurfaces[i];
    if (!RestoreSurface(sd)) return 0;
    if (sd.bLost) {
      DDDrawDigits(&sd, &Fonts[i]);
      sd.bLost = 0;
    }
  }
  return 1;
}
bool DDFramePacedByGate() { return lpDTCon == nullptr && lpDDCon != nullptr; }

void DDSetErrorBoxHandler(std::function<void(const std::string&)> handler) { gErrorBox = std::move(handler); }
void DDSetFrameWaitHandler(std::function<void(int)> handler) { gFrameWait = std::move(handler); }
void DDSetFontRestoreHandler(std::function<void()> handler) { gFontRestore = std::move(handler); }

void DDAddSurfaceOwner(int (*restore)()) {
  if (restore && std::find(gSurfaceOwners.begin(), gSurfaceOwners.end(), restore) == gSurfaceOwners.end())
    gSurfaceOwners.push_back(restore);
}

void DDErrBox(const std::string& text) {
  if (gErrorBox) gErrorBox(text);
  else ErrBox(text.c_str());
}

void DDWaitFrame(int nFrameRate) {
  if (gFrameWait) {
    gFrameWait(nFrameRate);
    return;
  }
  while (!FrameLimit(static_cast<unsigned>(std::max(nFrameRate, 0)))) {
    if (host::CurrentThreadQuitRequested()) return;
    host::SleepMs(1);
  }
}

void DDRestoreFonts() {
  if (gFontRestore) gFontRestore();
}

void DDOutOfMemory() {
  if (!gErrorBox) {
    OutOfMemory();
    return;
  }
  gErrorBox(ja::OutOfMemory);
  CloseOnError();
}

void DDSetProjectKey16(int r, int g, int b) {
  if (lpDDCon) lpDDCon->rgbProject = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

// An open file chooser shows palette entry 0 black at 8 bits; every way out
// gives it back its working colour.
void DDFileDialogPalette(bool open) {
  if (bUseDirect3D || nScreenBpp != 8 || !bDDReady) return;
  PALETTEENTRY pal[1] = {open ? PALETTEENTRY{} : PalEntry_Org[0]};
  DDSetPaletteEntries(pal, 0, 1);
}
