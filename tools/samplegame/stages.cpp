// The stages: a first stage to learn the controls, a two-part stage with
// most of the cast, the boss stage and the challenge pair (Millbrook, the
// third world, is stage_village.cpp). Maps are drawn as
// text, one character per cell.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

namespace {

// Map legend: blocks, then characters (capitals) and items (digits).
int BlockOf(char ch) {
  // The legends belong to this file: D is a goal block here, but the door of the workshop and the
  // gate of Millbrook. H and D are blocks although they are capitals, so CharaOf must not use
  // them. A letter added to one of the three legends has to be free in the other two.
  switch (ch) {
    case '#': return bGrass;
    case '=': return bEarth;
    case 'b': return bBrick;
    case 's': return bStone;
    case 'i': return bIce;
    case '^': return bSpikes;
    case 'j': return bSpring;
    case '<': return bConveyorL;
    case '>': return bConveyorR;
    case 'H': return bLadder;
    case 'c': return bCloud;
    case '~': return bWater;
    case 'l': return bLava;
    case 'w': return bWood;
    case '?': return bPrize;
    case 'm': return bMetal;
    case 'f': return bFlag;
    case 'x': return bCrate;
    // The castle map is the one that uses this: it has two D cells and neither of the goal items N
    // and G.
    case 'D': return bGoal;
    case 'd': return bSand;
    case 'h': return bMuddy;
    // The space lands here, and so does every letter of the other two legends: P is no block but
    // the hero. A mistyped character gives bNone as well, without an error.
    default: return bNone;
  }
}

// The same lookup for characters. The result is an index into the palette that CastCharas returns,
// and WriteStage copies that palette into the stage in the same order, so one number serves both.
int CharaOf(char ch) {
  switch (ch) {
    case 'P': return cHero;
    case 'S': return cSlime;
    case 'B': return cBat;
    case 'K': return cKnight;
    case 'R': return cBird;
    case 'O': return cGhost;
    case 'T': return cTurret;
    case 'Z': return cGolem;
    case 'V': return cVillager;
    case 'W': return cShowcase;
    case 'Y': return cGiant;
    default: return cNone;
  }
}

// A digit from 1 to 9 is the item's palette index itself: '7' - '0' gives 7. Renumbering the
// cast's items therefore changes what the digits in every map below stand for.
int ItemOf(char ch) {
  if (ch >= '1' && ch <= '9') return ch - '0';
  // The digit 0 would give index 0 by the rule above, so it is free to stand for the clock.
  if (ch == '0') return iClock;
  if (ch == 'N') return iGoal;       // on to the next part
  if (ch == 'G') return iGoalWorld;  // the world is cleared
  return iNone;
}


// All that sets one table stage apart from another; WriteStage supplies the rest. The table fills
// the fields by position, so their order here is part of its format: a new field belongs at the
// end, with a default, or every entry shifts.
struct StagePlan {
  const char* file;
  const char* text;
  int hitLevel;
  // An index into kBackImages, not a file name.
  int back;     // background image
  int bgm;
  int timeLimit;
  // The first row is the top of the stage, and a character's place in its row is the cell's x.
  std::vector<std::string> map;
  // An entry may stop after its map and take these last three defaults. To set a later one, those
  // before it must be written out too, which is why the castle says false before its 60 and 30.
  bool allLayers = false;  // all eight background layers, parallax and one in front
  // Only the castle sets this and the next field; the other plans leave both at 0.
  int heroInv = 0;          // frames of invincibility after a hit on the hero
  int charaInv = 0;         // ... and on any other character
};

// The parallax layers of the tall stage, drawn over the colour (layer 0) and
// the hills picture (layer 1): 640 x 480, colour 0 transparent.
constexpr int kParallaxLayers = 6;
// The position in this list ties four arrays together: all[] in WriteParallaxImages, and rates[]
// and drift[] in WriteStage, follow the same order. Entry i becomes background layer 2 + i, so
// FarPeaks is layer 2 and Grass is layer 7.
const char* const kParallaxFiles[kParallaxLayers] = {
    "bmp\\back\\FarPeaks.bmp", "bmp\\back\\Clouds.bmp", "bmp\\back\\MidHills.bmp",
    "bmp\\back\\Trees.bmp",    "bmp\\back\\Birds.bmp",  "bmp\\back\\Grass.bmp"};

// The stage data keeps the path with backslashes; only the tool's own writing of the picture needs
// the slashes. bmp\back\Birds.bmp becomes bmp/back/Birds.bmp.
std::string HostPath(const char* gamePath) {
  std::string s = gamePath;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Draws the six pictures in code and writes each under its name in kParallaxFiles. Whatever a
// later layer paints hides the layers behind it, so each picture covers only its own shapes and
// leaves the rest of the canvas alone.
void WriteParallaxImages() {
  // One full turn in radians. The two ridges below make a whole number of waves over the 640
  // columns, so column 640 would be as high as column 0 and the picture can repeat sideways
  // without a step.
  const double kTau = 6.283185307179586;
  Canvas peaks(640, 480);
  for (int x = 0; x < 640; ++x) {
    // h is the top row of the column, and rows count downwards, so a small h is high ground. The
    // absolute sine touches 0 in sharp points, which gives pointed summits at row 250 and rounded
    // valleys near row 300. Three waves make six summits.
    const int h = 250 + int(50 * std::fabs(std::sin(x * kTau / 640.0 * 3)));
    peaks.Fill(x, h, 1, 480 - h, Shade(kNavy, 7));
    // The cap is painted over the column just drawn, so it has to come second. h is below 270
    // where the sine is under 0.4, that is, only near the summits.
    if (h < 270) peaks.Fill(x, h, 1, 6, Shade(kGrey, 15));
  }
  Canvas clouds(640, 480);
  for (int k = 0; k < 4; ++k) {
    // The remainder scatters the heights but gives the same ones on every run: cy is 40, 77, 114
    // and 61. The clouds reach from x = 66 to 586, so none is cut by the edge of the picture.
    const int cx = 80 + k * 160, cy = 40 + (k * 37) % 90;
    clouds.Disc(cx, cy, 14, Shade(kGrey, 14));
    clouds.Disc(cx + 16, cy + 4, 10, Shade(kGrey, 14));
  }
  Canvas mid(640, 480);
  for (int x = 0; x < 640; ++x) {
    // Two smooth waves between about rows 300 and 360. The 0.5 shifts them sideways and does not
    // disturb the matching edges.
    const int h = 330 + int(30 * std::sin(x * kTau / 640.0 * 2 + 0.5));
    mid.Fill(x, h, 1, 480 - h, Shade(kGreen, 4));
  }
  Canvas trees(640, 480);
  for (int k = 0; k < 8; ++k) {
    // The trees stand at 40, 120 and so on to 600. The gap from the last one over the edge to the
    // first is again 80, so the row stays even if the picture repeats.
    const int x = 40 + k * 80;
    trees.Fill(x - 2, 400, 5, 80, Shade(kBrown, 4));
    // The crown reaches down to row 410 and covers the top of the trunk, which starts at row 400;
    // it is drawn after the trunk for that reason.
    trees.Disc(x, 392, 18, Shade(kGreen, 3));
  }
  Canvas birds(640, 480);
  for (int k = 0; k < 5; ++k) {
    // The heights vary as the clouds' do: y is 120, 149, 178, 147 and 176.
    const int x = 60 + k * 120, y = 120 + (k * 29) % 60;
    // Two short strokes that meet at (x, y), with the wing tips three pixels higher, make a flat
    // V.
    birds.Line(x - 5, y - 3, x, y, kOutline);
    birds.Line(x, y, x + 5, y - 3, kOutline);
  }
  Canvas grass(640, 480);
  for (int x = 0; x < 640; x += 6) grass.Line(x, 479, x + 2, 470 - (x * 7) % 6, Shade(kGreen, 8));
  // Must stay in the order of kParallaxFiles, or a picture is written under another layer's name.
  const Canvas* all[kParallaxLayers] = {&peaks, &clouds, &mid, &trees, &birds, &grass};
  for (int i = 0; i < kParallaxLayers; ++i)
    if (!WriteBmp(HostPath(kParallaxFiles[i]), *all[i])) Fail(kParallaxFiles[i]);
}

// Turns one plan into a stage file. The stage is built up in memory, from header and palettes to
// backdrop, rules and map, and is saved only at the end.
void WriteStage(const StagePlan& plan) {
  const std::vector<cBlockDef> blocks = CastBlocks();
  const std::vector<cCharaDef> charas = CastCharas();
  const std::vector<cItemDef> items = CastItems();

  // Rows may be ragged: a missing cell is empty.
  size_t width = 0;
  // The longest row sets the stage's width, so a map may leave out trailing spaces in any row, the
  // first included.
  for (const std::string& row : plan.map) width = std::max(width, row.size());
  cStageData s;
  StageHeader(s, plan.text, static_cast<int>(width), static_cast<int>(plan.map.size()), plan.bgm, plan.timeLimit,
              plan.hitLevel);
  // The stage palette is the common palette again.
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  // No count is given, since every entry comes from the cast. A stage with entries of its own,
  // such as the workshop, passes the number of cast entries instead.
  InheritCommon(s.m_vPalBlocks);
  InheritCommon(s.m_vPalCharas);
  InheritCommon(s.m_vPalItems);
  // This has to come before the block below, which keeps layers 0 and 1 as they are and adds to
  // them.
  PlainBackdrop(s, kBackImages[plan.back]);
  if (plan.allLayers) {
    // Rates below 1 lag behind the camera; the clouds and birds drift by
    // themselves; the grass is drawn in front of everything.
    const double rates[kParallaxLayers] = {0.15, 0.3, 0.45, 0.7, 0.5, 1.2};
    const bool drift[kParallaxLayers] = {false, true, false, false, true, false};
    // Growing the vector leaves the layers already there in place; the loop then fills the six
    // from index 2 to 7.
    s.m_vBgLayers.resize(8);
    for (int i = 0; i < kParallaxLayers; ++i) {
      cBgLayer& l = s.m_vBgLayers[static_cast<size_t>(2 + i)];
      l.m_bFill = 0;
      l.m_strImage = kParallaxFiles[i];
      // The clouds (i = 1) get 0.4 + 0.2 = 0.6 and the birds (i = 4) get 0.4 + 0.8 = 1.2. The
      // other four layers take their rate from the table.
      l.m_dRateX = drift[i] ? 0.4 + 0.2 * i : rates[i];
      l.m_dRateY = 0;  // anchored to the screen vertically
      l.m_bAutoX = drift[i] ? 1 : 0;
      // Only the last entry, the grass, gets side 1 and is drawn in front; the other five stay
      // behind the stage.
      l.m_nLayerSide = i == kParallaxLayers - 1 ? 1 : 0;
    }
  }
  // Millbrook puts zeros in place of these ones and tens so that its characters stay when they are
  // far from the screen. A map here that relies on distant machines would need the same.
  s.m_vArea[0].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[1].Set(1, 1, 0, 1, 10, 10, 0, 2);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  // The slots must exist before the two names below are set by index.
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";
  s.m_vNames[1].m_strName = "Coins";

  s.m_nHeroInv = plan.heroInv;
  s.m_nCharaInv = plan.charaInv;
  // The legends go in the order blocks, characters, items, like the three palettes after them.
  // They return palette indexes, so the lists passed here must be the ones copied into the stage
  // above.
  PlaceMap(s, plan.map, {BlockOf, CharaOf, ItemOf}, blocks, charas, items);
  std::string path = std::string("data\\stg4\\") + plan.file;
  if (!s.SaveToFile(path.c_str())) Fail(path);
}

}  // namespace

// These stand outside the unnamed namespace on purpose: declared inside it, they would name other
// functions, private to this file, and the calls in WriteStages would not link.
void WriteCombatStage();  // stage_combat.cpp
void WriteCommandsStage();  // stage_commands.cpp
void WriteGoalStage();  // stage_goal.cpp
void WriteVillageStages();  // stage_village.cpp

// Writes every stage of the sample game: the ones in the table through WriteStage, then those with
// a writer of their own.
void WriteStages() {
  // A new stage needs only an entry here. The first part of a pair ends in N and the second in G,
  // as in w02-1 and w02-2; the flow yard has no goal at all.
  const StagePlan stages[] = {
      // The lava lies under the first spiked pit: the last screen, where the
      // clear's ranking hint is written along the bottom row, keeps plain
      // earth there.
      {"w01-1.stg4_816", "First steps: walk with the arrows, jump with Z.", 10, 0, 5, 0,
       {
           "                                                            ",
           "                                                            ",
           "                                                            ",
           "                           1 1 1                            ",
           "                          ccccccc                           ",
           "                                  1  1  1                   ",
           "                  ?              ########                   ",
           "                                                            ",
           "            1          ###                                  ",
           "       V   ###        #===                                  ",
           "                  S                                         ",
           " P        1  1      1 1 1 1    S 1 1       121      1 1G    ",
           "################   #########   ########   ######   #########",
           "================   =========   ========^^^======^^^=========",
           "================~~~=========~~~=======lllll=================",
       }},
      {"w02-1.stg4_816", "The long walk: the hills.", 12, 1, 5, 300,
       {
           "                                                                                ",
           "                                    1 1 1                                       ",
           "                                   ccccccc                                      ",
           "                                                                                ",
           "                      2                                   R                     ",
           "                     www                      1 1                               ",
           "                                             wwwww                              ",
           "                ccc                                        ccc                  ",
           "                                                                                ",
           "                                                                                ",
           "                                                                                ",
           "             B                               R       <<<<<<     >>>>>>          ",
           "                     K                                        B                 ",
           "          1 1 1     ####         2      T                                       ",
           "         wwwwwww?   =  =      xxxxxx#########        4 h       3                ",
           "               ###                                 #####      ###       O       ",
           "                                                                                ",
           "   7                                                                            ",
           "                                                                                ",
           "                         S                 8                                    ",
           " P     S           ##########   iiiiiiiii                    Y          fff    N ",
           "#########   #####  ==========   iiiiiiii   #######   ####   ####   #######  ###",
           "=========   =====^^==========^^^========^^^=======^^^====^^^====^^^=======  ===",
           "=========~~~=====================================================~~~==========",
       },
       true},
      {"w02-2.stg4_816", "The long walk: the cave below.", 12, 2, 5, 300,
       {
           "ssssssssssssssssssssssssssssssssssssssssssssssssssss",
           "s                                                  s",
           "s             B                  B                 s",
           "s      5                                       6   s",
           "s     sss         1 1 1T       O     K       ssss  s",
           "s                sssssss           ssssss          s",
           "s                                                  s",
           "s   H                                              s",
           "s   H                                              s",
           "s   H       0                  3                   s",
           "sWP H             S        9             S      G  s",
           "sssssss  ssssss  sssss   ssssss   sssss  sssssssssss",
           "sssssss^^ssssss^^sssss^^^ssssss^^^sssss^^sssssssssss",
           "sssssssssssssssssssssssssssssssssssssssssssssssssssss",
           "sssssssssssssssssssssssssssssssssssssssssssssssssssss",
       }},
      {"w03-1.stg4_816", "The castle: the golem awakes.", 20, 3, 6, 240,
       {
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "b                                  b",
           "b                                  b",
           "b                                  b",
           "b     2                      2     b",
           "b    mmm                    mmm    b",
           "b                                  b",
           "b            mmmmmmmmmm            b",
           "b                                  b",
           "b                                  b",
           "b                        Z         b",
           "b P    D                      D    b",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
           "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
       },
       // A second of blinking after every hit on the hero: the golem's
       // stones and slimes can each be seen and dodged, never stacked. A
       // half a second after a hit on the golem: each blow that counts
       // shows on its gauge by itself.
       false, 60, 30},
      {"c01-1.stg4_816", "Challenge 1: coin rush.", 12, 0, 3, 90,
       {
           "                                        ",
           "                                        ",
           "            1 1 1 1        1 1 1 1      ",
           "           wwwwwwwww      wwwwwwwww     ",
           "                                        ",
           "     1 1                          1 1   ",
           "    wwwww        R               wwwww  ",
           "                                        ",
           "       j       1 1 1 1 1                ",
           "              ccccccccccc               ",
           "                                        ",
           " P     1 1 1      S        1 1 1      N ",
           "########################################",
           "========================================",
           "========================================",
       }},
      {"c01-2.stg4_816", "Challenge 1: the second half.", 12, 1, 3, 90,
       {
           "                                        ",
           "                                        ",
           "                                        ",
           "         B                   B          ",
           "                  5                     ",
           "                 ddd                    ",
           "       1 1                    1 1       ",
           "      ddddd       T          ddddd      ",
           "                 ddd                    ",
           "                                        ",
           "          1 1 1      1 1 1              ",
           " P       >>>>>>     <<<<<<    S       G ",
           "dddddddddddddddddddddddddddddddddddddddd",
           "========================================",
           "========================================",
       }},
      // Not on the world map: a yard where the flows can be watched, for
      // the end-to-end tests (a patrol between two walls, a chaser, a
      // circler).
      {"f01-1.stg4_816", "The flow yard.", 12, 0, 5, 0,
       {
           "                    ",
           "                    ",
           "                    ",
           "                    ",
           "            R       ",
           "                    ",
           "                    ",
           "                    ",
           "    B               ",
           "                    ",
           "                    ",
           " P     s  S    s    ",
           "####################",
           "====================",
           "====================",
       }},
  };
  // Only w02-1 asks for all layers, but the pictures do not depend on a plan, so they are written
  // once, outside the loop.
  WriteParallaxImages();
  for (const StagePlan& s : stages) WriteStage(s);
  WriteCombatStage();
  // The workshop and Millbrook have palette entries and legends of their own, which a StagePlan
  // cannot carry.
  WriteCommandsStage();
  // The short walk sets the clear banner and the rank kinds, also outside a plan, and lays its
  // ground with a loop instead of a map.
  WriteGoalStage();
  WriteVillageStages();
}

}  // namespace sample
