/*
 * Turns argv into an AppOptions in three steps: one pass over the arguments, a check that needs
 * all of them, then the paths made absolute and the folder changed. A mistake ends the parse at
 * once with status 2, when fields set so far are already in the caller's struct. The project
 * folder is not stored; it becomes the current folder of the process.
 */
#include "app/app_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files.h"

AppOptions gAppOptions;

// An empty screenshot or audioOut adds nothing; a file named twice is listed twice.
std::vector<std::string> AppOptions::OutputFiles() const {
  std::vector<std::string> files;
  if (!screenshot.empty()) files.push_back(screenshot);
  for (const auto& shot : screenshotsAt) files.push_back(shot.second);
  if (!audioOut.empty()) files.push_back(audioOut);
  return files;
}

namespace {

const char kUsage[] =
    "usage: tumblewright [options] [STAGE_FILE]\n"
    "  --project DIR        run the game in DIR (default: the current folder)\n"
    "  --editor             started by the editor\n"
    "  --editor-socket PATH where the editor's notices go\n"
    "  --headless           no window, no audio device\n"
    "  --frames N           end in order after N frames\n"
    "  --input FILE         feed controller 0 from a script of timed key states\n"
    "  --screenshot FILE    write the last presented frame as PNG at the end\n"
    "  --screenshot-at N FILE  write the Nth presented frame as PNG (repeatable)\n"
    "  --audio-out FILE     with --headless: write what the mixer played as WAV\n"
    "  --fps-report         print frame-time statistics at the end\n"
    "  --version, --help\n"
    "STAGE_FILE and every FILE are taken relative to the folder the player was\n"
    "started in, not to --project.\n"
    "An --input script holds one line per change, FRAME KEY KEY ...: from game\n"
    "frame FRAME on (counted from 0) exactly the listed keys are held, until the\n"
    "next line (frames only grow); a line with no keys releases all; # starts\n"
    "a comment. Keys:\n"
    "  left right up down b1 b2 b3 b4 b5 b6 b7 b8 space f1 f2 f3 escape enter\n"
    "(b1-b8 are the game's buttons as the key configuration maps them).\n";

// The usage text follows the message on stderr, while --help prints it to stdout. The result is
// the exit status, so callers return it directly. A null arg drops the colon too.
int Bad(const char* what, const char* arg) {
  std::fprintf(stderr, "tumblewright: %s%s%s\n%s", what, arg ? ": " : "", arg ? arg : "", kUsage);
  return 2;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, AppOptions& out) {
  std::string project;
  bool haveStage = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it again as an option: after --input, the word --headless would be a file name. False
    // when argv has run out.
    auto value = [&](const char*& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(a, "--version") == 0) {
      std::puts("tumblewright 816");
      return 0;
    } else if (std::strcmp(a, "--project") == 0) {
      if (!value(v)) return Bad("missing folder after", a);
      project = v;
    } else if (std::strcmp(a, "--editor") == 0) {
      out.editor = true;
    } else if (std::strcmp(a, "--editor-socket") == 0) {
      if (!value(v)) return Bad("missing path after", a);
      out.editorSocket = v;
    } else if (std::strcmp(a, "--headless") == 0) {
      out.headless = true;
    } else if (std::strcmp(a, "--frames") == 0) {
      if (!value(v)) return Bad("missing count after", a);
      char* end = nullptr;
      // strtol reports overflow through errno and does not clear it, so it is zeroed first. Text
      // without digits leaves end at v, and 12x leaves it on the x; both are refused. 0 is a valid
      // count.
      errno = 0;
      long n = std::strtol(v, &end, 10);
      if (errno || end == v || *end || n < 0) return Bad("bad frame count", v);
      out.frames = n;
    } else if (std::strcmp(a, "--input") == 0) {
      if (!value(v)) return Bad("missing file after", a);
      out.inputFile = v;
    } else if (std::strcmp(a, "--screenshot") == 0) {
      if (!value(v)) return Bad("missing file after", a);
      out.screenshot = v;
    } else if (std::strcmp(a, "--screenshot-at") == 0) {
      const char* file = nullptr;
      // The second call runs only if the first one found a value. Presented frames count from 1
      // here, so 0 is refused below.
      if (!value(v) || !value(file)) return Bad("missing frame and file after", a);
      char* end = nullptr;
      errno = 0;
      long n = std::strtol(v, &end, 10);
      if (errno || end == v || *end || n < 1) return Bad("bad frame number", v);
      out.screenshotsAt.emplace_back(n, file);
    } else if (std::strcmp(a, "--audio-out") == 0) {
      if (!value(v)) return Bad("missing file after", a);
      out.audioOut = v;
    } else if (std::strcmp(a, "--fps-report") == 0) {
      out.fpsReport = true;
    } else if (a[0] == '-' && a[1] != '\0') {
      return Bad("unknown option", a);
    } else {
      if (haveStage) return Bad("more than one stage file", a);
      haveStage = true;
      out.stageFile = a;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (!out.audioOut.empty() && !out.headless) return Bad("--audio-out needs --headless", nullptr);
  // Files named on the command line stay where the caller meant them, even
  // after --project changes the folder.
  auto absolute = [](std::string& path) {
    if (path.empty() || path[0] == '/') return;
    std::string cwd = host::CurrentFolder();
    if (!cwd.empty()) path = cwd + "/" + path;
  };
  absolute(out.stageFile);
  absolute(out.inputFile);
  absolute(out.screenshot);
  for (auto& shot : out.screenshotsAt) absolute(shot.second);
  absolute(out.audioOut);
  absolute(out.editorSocket);
  // Comes last because the paths above need the folder the player was started in: from /work,
  // --project game --screenshot s.png gives /work/s.png, not /work/game/s.png.
  if (!project.empty() && !host::ChangeFolder(project)) {
    std::fprintf(stderr, "tumblewright: cannot enter the project folder %s\n", project.c_str());
    return 2;
  }
  return -1;
}
