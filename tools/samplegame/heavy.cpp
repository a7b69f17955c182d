// The heavy stage: a project of its own (samplegame --heavy OUTDIR) whose one
// stage loads the frame as much as a busy game would: 240 characters of two
// teams filling one screen and firing pairs of shots that fly through them
// (about 500 shots in flight), eight background layers with transparency and
// drift, a wave over the whole picture that never ends, a full-screen picture
// above it all that stays, and message windows coming and going. Shots and bodies are harmless, so the scene stays as busy
// for as long as it runs. The benchmark script plays it headless.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "flow/move_fields.h"
#include "host/cp932.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

namespace {

enum HeavyChara { hRedLeft = cCharaCount, hRedRight, hBlueLeft, hBlueRight, hHerald, hCrier, hCharaCount };

constexpr int kWidth = 20, kHeight = 15;
constexpr int kShooterRows = 12;  // rows 0-11, every cell

// Six picture layers over the colour and the meadow: 640 x 480, colour 0
// transparent.
constexpr int kOwnLayers = 6;
const char* const kLayerFiles[kOwnLayers] = {"bmp\\back\\HeavyRidge.bmp", "bmp\\back\\HeavyMist.bmp",
                                             "bmp\\back\\HeavyDunes.bmp", "bmp\\back\\HeavyPosts.bmp",
                                             "bmp\\back\\HeavySparks.bmp", "bmp\\back\\HeavyReeds.bmp"};

std::string HostPath(const char* gamePath) {
  std::string s = gamePath;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

void WriteLayerImages() {
  const double kTau = 6.283185307179586;
  Canvas ridge(640, 480);
  for (int x = 0; x < 640; ++x) {
    const int h = 230 + int(60 * std::fabs(std::sin(x * kTau / 640.0 * 2)));
    ridge.Fill(x, h, 1, 480 - h, Shade(kPurple, 5));
  }
  Canvas mist(640, 480);
  for (int k = 0; k < 10; ++k) mist.Disc(32 + k * 64, 90 + (k * 53) % 120, 20, Shade(kGrey, 13));
  Canvas dunes(640, 480);
  for (int x = 0; x < 640; ++x) {
    const int h = 340 + int(25 * std::sin(x * kTau / 640.0 * 4 + 1.0));
    dunes.Fill(x, h, 1, 480 - h, Shade(kBrown, 7));
  }
  Canvas posts(640, 480);
  for (int x = 20; x < 640; x += 80) posts.Fill(x, 300, 6, 180, Shade(kGrey, 6));
  Canvas sparks(640, 480);
  Rng rng(25);
  for (int k = 0; k < 300; ++k) sparks.Set(rng.Below(640), rng.Below(480), Shade(kYellow, 12 + rng.Below(4)));
  Canvas reeds(640, 480);
  for (int x = 0; x < 640; x += 5) reeds.Line(x, 479, x + 3, 455 - (x * 11) % 9, Shade(kTeal, 9));
  const Canvas* all[kOwnLayers] = {&ridge, &mist, &dunes, &posts, &sparks, &reeds};
  for (int i = 0; i < kOwnLayers; ++i)
    if (!WriteBmp(HostPath(kLayerFiles[i]), *all[i])) Fail(kLayerFiles[i]);
}

// The overlay picture: 640 x 480 and mostly colour 0, so the play field shows
// through it, yet the whole screen is blitted with the transparent colour every
// frame: a border, corner marks, a dotted lattice on the cell grid and a
// caption.
const char* const kOverlayFile = "bmp\\picture\\HeavyOverlay.bmp";

// Adds the overlay to the pictures the database wrote and saves that list
// again; returns its picture number. The sample game's database stays as it
// is.
int WriteOverlayPicture() {
  Canvas c(640, 480);
  const uint8_t edge = Shade(kTeal, 12), mark = Shade(kYellow, 14), dot = Shade(kGrey, 12);
  c.Frame(0, 0, 640, 480, edge);
  c.Frame(3, 3, 634, 474, edge);
  for (int y = 32; y < 480; y += 32)
    for (int x = 32; x < 640; x += 32) {
      c.Set(x, y, dot);
      c.Set(x - 1, y, dot);
      c.Set(x, y - 1, dot);
    }
  const int corners[4][4] = {{8, 8, 1, 1}, {631, 8, -1, 1}, {8, 471, 1, -1}, {631, 471, -1, -1}};
  for (const auto& k : corners) {
    c.Line(k[0], k[1], k[0] + k[2] * 40, k[1], mark);
    c.Line(k[0], k[1], k[0], k[1] + k[3] * 40, mark);
  }
  const std::string caption = "HEAVY BENCH";
  c.Text(640 - 12 - Canvas::TextWidth(caption, 2), 16, caption, mark, 2);
  c.Outline(0, 0, 640, 480);
  if (!WriteBmp(HostPath(kOverlayFile), c)) Fail(kOverlayFile);

  cPictureDef def;
  def.m_strName = "Overlay";
  def.m_strFile = kOverlayFile;
  Database.m_vPicture.push_back(def);
  if (!SaveDefFile(DatabasePath(7), Database.m_vPicture)) Fail(DatabasePath(7));
  return static_cast<int>(Database.m_vPicture.size()) - 1;
}

// The overlay from the screen's top left, fixed there, above the play field,
// until the stage ends; the game goes on.
cFlowCmd Overlay(int picture) {
  return Now(Cmd(kShowPicture, {picture, 0, 0, 0, 0, 0, 1, 100, 1, 0, 0, 1, 0, 0, 0}));
}

std::string Sjis(const char* utf8) {
  std::string out;
  host::Utf8ToCp932(utf8, out);
  return out;
}

cFlowCmd Wait(int frames) {
  cFlowCmd c = Cmd(kWait);
  c.m_nTime = static_cast<int16_t>(frames);
  return c;
}


// Two harmless shots a volley in the facing direction, through characters
// and blocks, gone after 1.7 s.
cFlowCmd Pair(int graphic) {
  cFlowCmd c = Shot(graphic, 12, 0, 0, 2);
  cEdShot& s = *c.m_pShot;
  ShotFormation(s) = 2;
  ShotFormParam(s, 0) = 20;
  ShotDirCode(s) = 0;
  ShotRangeOn(s) = 1;
  ShotRange(s) = 14;
  ShotLifeOn(s) = 1;
  ShotLife(s) = 17;
  ShotPassCharas(s) = 1;
  ShotPassBlocks(s) = 1;
  ShotZ(s) = 7;
  c.m_nTime = 1;
  return c;
}

cCharaDef Shooter(const char* name, int graphic, int team, int dir, int delay) {
  cCharaDef c = Chara(name, graphic, 2, team, 999, true);
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  c.m_nDir = static_cast<int8_t>(dir);
  c.m_bFixDir = 1;
  c.m_nActArea = 1;
  c.m_vFlow = {Flow(0, {Wait(delay), Pair(31), Wait(90 - delay)})};
  return c;
}

// Starts the endless wave and shows the overlay once (stage variable S1 marks
// it) and then opens a message window every two seconds that stays three: the
// herald's and the crier's windows overlap in time, so one or two are always
// open.
cCharaDef Herald(int overlay) {
  cCharaDef c = Chara("Herald", 9, 1, 3, 999, true);
  c.m_nInvincible = 1;
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  c.m_nActArea = 1;
  cFlowCmd mark = Now(Cmd(kRunCode));
  mark.m_strText = "S1 = 1";
  cFlowCmd wave = Now(Cmd(kRunScrEffect, {6, 0, 1}));
  cCond notYet = Cond(2, 0, 0);
  notYet.m_nVar = 1;
  c.m_vFlow = {Flow(0, {mark, wave, Overlay(overlay)}), Flow(0, {Note(Sjis("にぎやかな広場です。"), 30), Wait(120)})};
  c.m_vFlow[0].m_vCond = {notYet};
  return c;
}

cCharaDef Crier() {
  cCharaDef c = Herald(0);
  c.m_strName = "Crier";
  c.m_vFlow = {Flow(0, {Wait(60), Note(Sjis("弾が飛び交っています！"), 30), Wait(60)})};
  return c;
}

}  // namespace

void WriteHeavyStage() {
  WriteLayerImages();
  const int overlay = WriteOverlayPicture();
  std::vector<cBlockDef> blocks = CastBlocks();
  std::vector<cCharaDef> charas = CastCharas();
  std::vector<cItemDef> items = CastItems();
  charas.resize(hCharaCount);
  charas[hRedLeft] = Shooter("Red", 3, 1, 0, 0);
  charas[hRedRight] = Shooter("Red", 3, 1, 1, 30);
  charas[hBlueLeft] = Shooter("Blue", 6, 2, 0, 60);
  charas[hBlueRight] = Shooter("Blue", 6, 2, 1, 15);
  charas[hHerald] = Herald(overlay);
  charas[hCrier] = Crier();

  cStageData s;
  StageHeader(s, "The heavy stage.", kWidth, kHeight, 5, 0, 12, false);
  // The stage palette is its own (no inheritance): the placed objects
  // inherit from it.
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  s.m_vPalCharas[cHero].m_nInvincible = 1;

  // Colour, the meadow, then six layers: three lagging behind the camera,
  // two drifting by themselves, the reeds in front of everything.
  s.m_vBgLayers.resize(8);
  s.m_vBgLayers[0].m_bFill = 1;
  s.m_vBgLayers[0].m_nFillColor = 16;
  s.m_vBgLayers[1].m_bFill = 0;
  s.m_vBgLayers[1].m_strImage = kBackImages[0];
  s.m_vBgLayers[1].m_dRateX = 0.25;
  s.m_vBgLayers[1].m_dRateY = 0.1;
  const double rates[kOwnLayers] = {0.2, 0.6, 0.5, 0.8, 1.0, 1.2};
  const bool drift[kOwnLayers] = {false, true, false, false, true, false};
  for (int i = 0; i < kOwnLayers; ++i) {
    cBgLayer& l = s.m_vBgLayers[static_cast<size_t>(2 + i)];
    l.m_bFill = 0;
    l.m_strImage = kLayerFiles[i];
    l.m_dRateX = rates[i];
    l.m_dRateY = 0;
    l.m_bAutoX = drift[i] ? 1 : 0;
    l.m_nLayerSide = i == kOwnLayers - 1 ? 1 : 0;
  }
  s.m_vArea[0].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[1].Set(0, 0, 0, 0, 0, 0, 0, 0);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";
  s.m_vNames[1].m_strName = "Coins";

  auto place = [&](int c, int x, int y) { PlaceChara(s, s.m_vPalCharas[static_cast<size_t>(c)], c, x, y); };
  for (int y = 0; y < kShooterRows; ++y)
    for (int x = 0; x < kWidth; ++x) place(hRedLeft + (x % 2) + 2 * (y % 2), x, y);
  place(cHero, 2, 12);
  place(hHerald, 8, 12);
  place(hCrier, 12, 12);
  for (int x = 0; x < kWidth; ++x) {
    PlaceBlock(s, blocks[bGrass], bGrass, x, 13);
    PlaceBlock(s, blocks[bEarth], bEarth, x, 14);
  }
  const std::string path = "data\\stg4\\heavy.stg4_816";
  if (!s.SaveToFile(path.c_str())) Fail(path);
}

}  // namespace sample
