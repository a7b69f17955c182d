#pragma once
// The command line of the player, parsed once by main; the layers that serve
// an option (the input script, the audio capture) read it from here.
#include <string>
#include <utility>
#include <vector>

struct AppOptions {
  bool editor = false;        // started by the editor (the show-window code 5)
  std::string editorSocket;   // where the editor's notices go
  bool headless = false;      // offscreen video, dummy audio, the frame clock
  long frames = -1;           // end in order after this many presented frames
  std::string inputFile;      // controller 0 from a key script
  std::string screenshot;     // the last presented frame as PNG at the end
  // (frame, file): that presented frame as PNG, as soon as it is shown
  std::vector<std::pair<long, std::string>> screenshotsAt;
  std::string audioOut;       // headless: everything the mixer played, as WAV
  bool fpsReport = false;     // frame-time statistics at the end
  std::string stageFile;      // the stage to test-play at once

  // Every file the options ask a run to write, in the order given above:
  // the last screenshot, the screenshots of given frames, the recording.
  // The one list for whatever goes through them all.
  std::vector<std::string> OutputFiles() const;
};

extern AppOptions gAppOptions;

// Parses argv. Returns -1 to go on, or the exit status to end with at once
// (0 after --help or --version, 2 for a bad command line; the message was
// printed).
int ParseCommandLine(int argc, char** argv, AppOptions& out);
