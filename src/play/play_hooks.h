#pragma once
// Where stage play calls the front end above it: the result box of the clear
// screen is drawn by the rankings' view, and the next scene's pictures are
// prepared by the front end. The scenes layer installs them; left empty, the
// clear screen shows no result box and the next scene builds its own.
struct DDSURFACEDATA;

struct PlayHooks {
  void (*drawRankingScreen)(DDSURFACEDATA* sd, int x, int y, const int* places, const int* stageKinds, int bTestPlay,
                            const int* values) = nullptr;
  // The ranking table of `kind` with row `cursor` highlighted (-1 none).
  void (*drawRankingTable)(DDSURFACEDATA* sd, int x, int y, int kind, int cursor) = nullptr;
  // The scene that follows the stage is known: its pictures are built ahead.
  void (*prepareScene)(int id) = nullptr;
};

extern PlayHooks gPlayHooks;
