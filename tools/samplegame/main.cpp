// samplegame [--heavy] OUTDIR
//
// Writes the bundled sample game, a small and complete project folder, from
// code: data files through the player's own record classes, images, sounds and
// music drawn and synthesised here. Same bytes on every run. What the tool
// writes is replaced; System.ini and user_data\ that already exist are the
// player's settings and saves, and stay as they are. Exit code 0 on success, 1 when anything failed, 2 for
// a bad command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/path.h"
#include "sample.h"

namespace sample {

namespace {
std::vector<std::string>& Failures() {
  static std::vector<std::string> v;
  return v;
}
}  // namespace

void Fail(const std::string& what) { Failures().push_back(what); }
bool Failed() { return !Failures().empty(); }

bool WriteBytes(const std::string& hostPath, const void* data, size_t size) {
  std::ofstream f(hostPath, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(f);
}

bool WriteBytes(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  return WriteBytes(hostPath, bytes.data(), bytes.size());
}

}  // namespace sample

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const bool heavy = argc == 3 && std::string(argv[1]) == "--heavy";
  if (argc != 2 && !heavy) {
    std::fprintf(stderr, "usage: samplegame [--heavy] OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[argc - 1];
  std::error_code ec;
  // Only what the generator writes is replaced: a player run leaves its user
  // data and logs in the folder, and those stay.
  for (const char* dir : {"data", "default", "bmp", "wave", "bgm"}) fs::remove_all(out / dir, ec);
  for (const char* dir : {"data/database", "data/stg4", "bmp/plt", "bmp/hbt", "bmp/back", "bmp/chara_sp", "bmp/effect",
                          "bmp/picture", "bmp/sword", "wave", "bgm"}) {
    fs::create_directories(out / dir, ec);
    if (ec) {
      std::fprintf(stderr, "samplegame: cannot create %s: %s\n", (out / dir).c_str(), ec.message().c_str());
      return 1;
    }
  }
  if (chdir(out.c_str()) != 0) {
    std::fprintf(stderr, "samplegame: cannot enter %s\n", out.c_str());
    return 1;
  }

  sample::WritePaletteFiles();
  sample::WriteImages();
  sample::WriteSounds();
  sample::WriteMusic();
  sample::WriteDatabase();
  sample::WriteSystemData();
  sample::WriteWorldMap();
  sample::WriteCommonPalette();
  if (heavy)
    sample::WriteHeavyStage();
  else
    sample::WriteStages();

  // The machine settings: Direct3D in a window at the desktop's depth, no
  // start dialog, no frame-rate text, and the player's own captions (ranking
  // title, dialogs, message boxes) in English like the game's texts. Written
  // once: afterwards they are the user's (WindowMode, English, ...).
  static const char kIni[] =
      "Direct3D=1\nWindowMode=1\nBpp=0\nVSync=2\nD3D_FontCache=0\nDD_FontCache=1\nDD_VideoStretch=0\nShowFps=0\n"
      "FreeStage=\nEnglish=1\nExit\n";
  if (!fs::exists("System.ini", ec) && !sample::WriteBytes("System.ini", kIni, sizeof kIni - 1))
    sample::Fail("System.ini");

  // The pristine copy that the player offers when data\ is missing.
  fs::copy("data", "default", fs::copy_options::recursive, ec);
  if (ec) sample::Fail("default: " + ec.message());

  if (sample::Failed()) {
    for (const std::string& f : sample::Failures())
      std::fprintf(stderr, "samplegame: cannot write %s\n", PathForDisplay(f).c_str());
    return 1;
  }
  return 0;
}
