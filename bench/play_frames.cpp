// The cost of one frame of play: the real player runs every stage of the
// sample game headless from the command line, its hero walking right and
// jumping, and reports the time each frame spent in its own work (no pacing
// wait). The median is printed next to the cost of copying one 640 x 480
// frame, measured here in the same run, and as a ratio of the two. A heavy
// stage written here joins them: 300 characters of two teams filling the
// screen, each firing a shot a second that flies through characters for 1.7 s
// (about 500 shots in flight), so that every sub-step tests bodies against
// bodies and shots against bodies. It is not the heavy project that
// scripts/bench plays (samplegame --heavy, whose frame is mostly drawing):
// no background layers, wave or overlay, but more characters on every cell
// of the screen, all of them met by shots, so its frame is mostly the play's
// hit tests and turns. Prints; decides nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "draw/dd_blit.h"
#include "draw/dd_create.h"
#include "draw/dd_device.h"
#include "draw/dd_present.h"
#include "flow/move_fields.h"
#include "play/picture.h"
#include "play/scene_stage.h"
#include "records/database.h"
#include "records/ed_shot.h"
#include "records/effect_params.h"
#include "records/fx_def.h"
#include "records/stage_data.h"

namespace {

// Median milliseconds of one full-screen 640 x 480 copy.
double FrameCopyMs() {
  DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0);
  DDSURFACEDATA screen;
  DDCreateSurface(&screen, 640, 480, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  screen.Texture()->Clear(0xFF204060);
  std::vector<double> ms;
  for (int i = 0; i < 2000; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    DDBlt(&BackBuffer, 0, 0, 640, 480, &screen, 0, 0, 0);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  DDReleaseSurfaceData(&screen);
  DDRelease();
  std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
  return ms[ms.size() / 2];
}

// Median milliseconds that one running screen effect and one full-screen
// picture add to a frame of play, drawn by the play scene's own routines on
// the Direct3D device the sample game runs with: the picture (640 x 480, with
// keyed holes) above the objects, then a looping horizontal wave of the
// editor's defaults over the whole field through the virtual back buffer,
// which the present then copies.
double PresentationMs() {
  DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, Surfaces, SurfaceDefs, kSurfaceCount, 0);
  LinkAliasSurfaces();
  DDCreateSurface(&Surfaces[67], 640, 480, 1, 0, 0, 0, 0);
  Database.m_vScrEffect.assign(2, cScrFxDef());
  cScrFxDef& wave = Database.m_vScrEffect.At(1);
  wave.m_nKind = 6;
  const int params[5] = {10, 0, 640, 4, 8};
  for (int i = 0; i < 5; ++i) wave.m_anParam[i] = params[i];
  Database.m_vScrEffectRev = Database.m_vScrEffect;
  SyncScrEffectSlots(Database, ScrEffectParams, ScrEffectParamsRev);
  std::vector<double> ms;
  {
    cSceneStage scene;
    scene.m_ScrFx.Start(1, 0, 1);
    cPicture& pic = scene.m_Pictures.emplace_back();
    DDCreateSurface(&pic.m_Surface, 640, 480, 1, 0, 0, 0, 0);
    cTexture* t = pic.m_Surface.Texture();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) t->Row32(y)[x] = ((x / 40 + y / 40) & 1) ? 0xFF8040C0u : 0u;
    pic.Set(1, 0, 0, 640, 480, 1, 1, 100, 0, 0, 0, 0, 0);
    for (int i = 0; i < 1000; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      DDSetVirtualBackBuffer(1);
      scene.DrawPictures(&BackBuffer, 1, 0);
      scene.DrawScreenEffect(0);
      DDSetVirtualBackBuffer(0);
      auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  DDRelease();
  DDFreeContexts();
  std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
  return ms[ms.size() / 2];
}

// The p50 of the player's --fps-report line, or -1.
double PlayerP50(const std::string& report) {
  std::istringstream in(report);
  std::string word;
  while (in >> word)
    if (word == "p50_ms") {
      double v = -1;
      in >> v;
      return v;
    }
  return -1;
}

// The heavy stage: one screen (20 x 15 cells) with a character on every
// cell, the hero's among them.
constexpr int kHeavyW = 20, kHeavyH = 15;

cFlowCmd HeavyShot() {
  cFlowCmd c;
  c.m_nType = 11;
  const int n = c.TableParamCount();
  c.m_vParam.assign(static_cast<size_t>(n < 0 ? 0 : n), 0);
  NewEdShot(c.m_pShot);
  cEdShot& s = *c.m_pShot;
  ShotPerRow(s) = 1;
  ShotGraphic(s) = 31;
  ShotSpeed(s) = 10;
  ShotPower(s) = 0;
  ShotRangeOn(s) = 1;
  ShotRange(s) = 12;
  ShotLifeOn(s) = 1;
  ShotLife(s) = 17;
  ShotPassCharas(s) = 1;
  ShotPassBlocks(s) = 1;
  ShotDirCode(s) = 0;
  ShotZ(s) = 7;  // drawn over the characters
  c.m_nTime = 1;
  return c;
}

void WriteHeavyStage(const std::filesystem::path& work) {
  cStageData s;
  s.SetDefaults();
  s.m_nWidth = kHeavyW;
  s.m_nHeight = kHeavyH;
  s.m_nViewExtraX = kHeavyW * 32;
  s.m_nViewExtraY = kHeavyH * 32;
  s.m_bTimeLimit = 0;
  s.m_vBgLayers.resize(1);
  s.m_vBgLayers[0].m_bFill = 1;
  s.m_vBgLayers[0].m_nFillColor = 16;
  cFlowCmd wait;
  wait.m_nType = 1;
  wait.m_nTime = 10;
  cFlow fire;
  fire.Clear();
  fire.m_nTrigger = 0;
  fire.m_vCmd = {HeavyShot(), wait};
  for (int y = 0; y < kHeavyH; ++y)
    for (int x = 0; x < kHeavyW; ++x) {
      cCharaDef d;
      d.Reset();
      d.m_nX = static_cast<int16_t>(x);
      d.m_nY = static_cast<int16_t>(y);
      d.m_nDropItem = -1;
      d.m_nGraphicNo = static_cast<int16_t>(2 + (x + y) % 2);
      d.m_nGraphicKind = 1;
      d.m_nFlight = 1;
      d.m_nMaxHP = 999999;
      d.m_nBodyPower = 0;
      d.m_nActArea = 1;
      if (x == 0 && y == kHeavyH - 1) {
        // The hero, untouchable, among them.
        d.m_nControl = 0;
        d.m_nTeam = 0;
        d.m_nInvincible = 1;
        d.m_nGraphicNo = 1;
      } else {
        d.m_nControl = 1;
        d.m_nTeam = static_cast<uint8_t>(1 + (x + y) % 2);
        d.m_nDir = static_cast<int8_t>(x % 2);
        d.m_vFlow = {fire};
      }
      s.m_vPlacedCharas.push_back(d);
    }
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(work);
  if (!s.SaveToFile("data\\stg4\\zz-heavy.stg4_816")) std::printf("heavy stage: not written\n");
  std::filesystem::current_path(here);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path build = TW_BUILD_DIR;
  const fs::path work = fs::temp_directory_path() / ("tw_bench_play_" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::copy(build / "sample-game", work, fs::copy_options::recursive);
  // Walk right, jump now and then.
  std::ofstream(work / "input.txt") << "100 right\n200 right b1\n230 right\n400 right b1\n430 right\n"
                                       "600 right b1\n630 right\n800 right b1\n830 right\n";
  WriteHeavyStage(work);
  const double copyMs = FrameCopyMs();
  std::printf("copy of one 640x480 frame: %.4f ms (median)\n", copyMs);
  const double extraMs = PresentationMs();
  std::printf("a screen effect (wave) and a full-screen picture add %.3f ms = %.1f %% of 16.7 ms\n", extraMs,
              extraMs / 16.7 * 100.0);

  std::vector<fs::path> stages;
  for (const auto& e : fs::directory_iterator(work / "data" / "stg4")) stages.push_back(e.path().filename());
  std::sort(stages.begin(), stages.end());
  for (const fs::path& stage : stages) {
    const fs::path out = work / "report.txt";
    // Run inside the game's folder: the stage path on the command line is
    // relative to the current folder.
    const std::string cmd = "cd \"" + work.string() + "\" && \"" + (build / "tumblewright").string() +
                            "\" --headless --frames 1200 --fps-report --input \"" + (work / "input.txt").string() +
                            "\" \"data/stg4/" + stage.string() + "\" > \"" + out.string() + "\" 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const double p50 = PlayerP50(text.str());
    if (rc != 0 || p50 < 0) {
      std::printf("%-16s  failed (exit %d)\n", stage.c_str(), rc);
      continue;
    }
    std::printf("%-16s  p50 %.3f ms  = %.1f frame copies  = %.1f %% of 16.7 ms  (%.1f %% with the effect and picture)\n",
                stage.c_str(), p50, copyMs > 0 ? p50 / copyMs : 0.0, p50 / 16.7 * 100.0, (p50 + extraMs) / 16.7 * 100.0);
  }
  fs::remove_all(work);
  return 0;
}
