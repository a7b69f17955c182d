#pragma once
// Where stage play calls the front end above it: the result box of the clear
// screen is drawn by the rankings' view. The scenes layer installs it; left
// empty, the clear screen shows no result box.
struct DDSURFACEDATA;

struct PlayHooks {
  void (*drawRankingScreen)(DDSURFACEDATA* sd, int x, int y, const int* places, const int* stageKinds, int bTestPlay,
                            const int* values) = nullptr;
  // The ranking table of `kind` with row `cursor` highlighted (-1 none).
  void (*drawRankingTable)(DDSURFACEDATA* sd, int x, int y, int kind, int cursor) = nullptr;
};

extern PlayHooks gPlayHooks;
