#pragma once
// The start-up loader: runs once on the window thread after the hidden main
// window exists and before the game thread starts. It reads the project and
// the user's settings, chooses the renderer and the screen mode, starts the
// drawing layer and the sound, builds the sound table, and prepares the test
// play of a stage named at start. False after a failure (already reported);
// the run then ends through AppEnd.
#include <string>
#include <vector>

#include "records/load_env.h"
#include "records/palette_data.h"

// `stageArg` is the stage named on the command line as the host gave it
// (UTF-8, '/', made absolute from the folder the player started in); null or empty for
// none. `showCode` is how the window is shown (kShowNormal, kShowEditor).
bool AppInit(const char* stageArg, int showCode);

// The show-window codes start-up deals in.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowEditor = 5;     // the editor starts the player with a plain show
inline constexpr int kShowMaximize = 3;

// What the project's loads check their numbers against: the database, the
// keep-test-flows switch and the common palette, filled by start-up.
extern cLoadEnv ProjectEnv;
// data\CommonPalette.cplt4.
extern cPaletteData CommonPalette;

// The screen mode of System.ini resolved against the desktop and the project.
struct ScreenModeRequest {
  int nDirect3D = 0;   // 0 DirectDraw, else Direct3D
  int nWindowMode = 0;
  int nBpp = 0;
  int nVSync = 0;
  int nDesktopDepth = 32;
  int bOsAtLeast6 = 0;  // the "newer system" answer that turns automatic vsync off
  int nAutoDepthD3D = 0;
  int nAutoDepthDD = 0;
  int nColorMode = 0;
};
struct ScreenMode {
  int nVSync = 0;
  int nBpp = 0;
  const char* error = nullptr;  // the box text when the mode cannot run
};
ScreenMode ResolveScreenMode(const ScreenModeRequest& r);

// Fills SoundNames (and sizes SoundBuf) from the system sounds and the sound
// database: entries 0-16 the system's, database sound k (k >= 1) at k + 16.
// The table always holds the 17 system sounds, also for an empty database.
void BuildSoundTable();

// A stage named at start as a game path for FreeStage: relative to the
// project folder when it lies inside it, backslashes, Shift-JIS. False when
// it cannot be one (characters Shift-JIS lacks, longer than FreeStage holds).
bool StageArgToGamePath(const std::string& hostPath, const std::string& projectDir, std::string& out);

// The renderer when System.ini's "Direct3D" is 2 or more: Boot.dat, and the
// start dialog unless Boot.dat says not to ask; "Direct3D" becomes 1 or 0.
// False when the dialog was cancelled. Other settings read nothing.
bool ChooseRenderer();

// The stage named at start (FreeStage): its newest versioned file, then the
// test play. False when start-up must stop; a stage that does not exist is
// logged and leaves the run at the title screen.
bool StartNamedStage();

// Points the shell's frame loop at the renderer (true, once DDInit succeeded)
// or back at its stand-in (false, after DDRelease).
void InstallRendererHooks(bool up);

// Where start-up calls the layers above the shell (stage play, the scenes).
// A hook left empty does the least its step asks (noted at each); the
// player's entry installs them before AppMain, which refuses to start
// without the ones a run needs (MissingStartHook).
struct AppInitHooks {
  // Stage play's arrangement table. Empty: nothing.
  void (*initArrangeTable)() = nullptr;
  // The start dialog over BootData: 1 Start (BootData holds the choice), 0
  // Cancel. Empty: Start with BootData as it is (nothing is written).
  int (*startDialog)() = nullptr;
  // Starts the game on a stage file (the title layer's StartFromStageFile).
  // Empty: the stage cannot start (a log line), and start-up stops.
  int (*startFromStageFile)(const std::string& path, int findVersion) = nullptr;
  // The game paths of the pictures the title loads on entry: start-up reads
  // them ahead while it goes on. Empty: the title reads them itself.
  std::vector<std::string> (*titlePictureFiles)() = nullptr;
};
extern AppInitHooks gAppInitHooks;
