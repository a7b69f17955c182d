// data\System.dat, data\WorldMap.dat and data\CommonPalette.cplt4.
#include <cstdio>

#include "cast.h"
#include "records/palette_data.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "sample.h"

namespace sample {

void WriteSystemData() {
  cSystemData& s = SystemData;
  s.SetDefaults();
  s.m_strTitle = "Meadow Run";
  s.m_bExtraLife = 1;
  s.m_nExtraLifeScore = 3000;
  s.m_nFontFace = 59;
  s.m_bCenterChars = 1;  // Latin letters sit in the middle of their cells
  s.m_nChallengeStages = 1;
  // Menus in the game's own language, each label on the row it edits.
  const char* titleMenu[7] = {"New game", "Continue", "Challenge", "Free play", "Replay", "Options", "Quit"};
  for (int i = 0; i < 7; ++i) s.m_vTitleMenu.At(i) = cCmd(1, titleMenu[i]);
  const char* worldMenu[4] = {"Save", "Auto save", "To the map", "To the title"};
  for (int i = 0; i < 4; ++i) s.m_vWorldMenu.At(i) = cCmd(1, worldMenu[i]);
  const char* optionMenu[6] = {"Colours", "Music", "Volume", "Ranking", "Name", "Back"};
  for (int i = 0; i < 6; ++i) s.m_vOptionMenu.At(i) = cCmd(1, optionMenu[i]);
  const char* rankModes[4] = {"F3, ask name", "F3, stored name", "Auto, ask name", "Auto, stored name"};
  for (int i = 0; i < 4; ++i) s.m_vRankEntryModes.At(i) = rankModes[i];
  // Every other text the project sets, in the same language: the headers of
  // the stage select and the challenge, the ranking kinds and hints, and the
  // confirmations of the map, the world menu and the pause menu.
  // Texts followed by a number carry their own blank; the ranking kinds are
  // short enough for the ranking window's title line ("Ranking     Speed").
  // Texts 0 and 3 line the challenge list's best results up under their
  // header (both start in column 12 of the 32-pixel font).
  const char* texts[29] = {
      "World ",       "Stage",         "Score ",          "  Best",         "Total ",
      "Score",        "Time",          "Speed",           "HP",             "SP",
      "Play stage",   "Not now",       "Save",            "Not now",        "Auto save ON",
      "Auto save OFF",
      "Save first; auto save uses the slot.",  // auto save asked for before any save
      "To the title", "Not now",       "Quit",
      "Continue",     "Retry",         "To the map",      "Retry",          "To the map",
      "V: next list", "Space: title",  "Space: close",    "F3: enter ranking",
  };
  for (int i = 0; i < 29; ++i) s.m_vTexts.At(i) = texts[i];
  const char* status[5] = {"Total", "Score", "HP", "SP", "Lives"};
  for (int i = 0; i < 5; ++i) s.m_vStatusItems.At(i).m_strName = status[i];
  for (int i = 0; i < 17; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "wave\\sys%02d.wav", i);
    s.m_vSoundFiles.At(i) = name;
  }
  // Music: title, world map, stage select, options (Bgm.dat entries).
  s.m_vMusic.assign({1, 2, 3, 4});
  // Rankings in every mode that has them, every kind listed.
  for (int m = 0; m < 3; ++m) {
    s.m_vModeFlags.At(m).m_bRanking = 1;
    s.m_vModeFlags.At(m).m_vRankKinds.assign(kRankingKinds, 1);
  }
  s.m_vModeFlags.At(1).m_vRankKinds[4] = 0;  // challenge: no SP ranking
  s.m_vInitLives.assign({3, 3, 5, 99});
  s.m_vUnlimitedLives.assign({0, 0, 1, 1});
  s.m_vStatusItems.At(3).m_bShowValue = 1;
  s.m_vStatusItems.At(2).m_bShowValue = 1;
  s.m_vStatusItems.At(2).m_nWarnLevel = 30;
  s.m_vStatusItems.At(2).m_bWarnPercent = 1;
  if (!s.SaveToFile(DataPathTable[kPathSystem])) Fail("data\\System.dat");
}

void WriteWorldMap() {
  cWorldMapData& w = WorldMapData;
  w.SetDefaults();
  w.m_strName = "Meadow Land";
  w.m_bBackImage = 1;
  w.m_strBackImage = "bmp\\WorldBack.bmp";
  // Chips: pictures 0-9 of the chip image; water, forest and mountains block.
  const char* names[10] = {"Grass", "Path", "Water", "Sand", "Forest", "Mountain", "Bridge", "Castle", "Flowers", "Snow"};
  w.m_vChip.resize(10);
  for (int i = 0; i < 10; ++i) {
    cWorldChip& c = w.m_vChip.At(i);
    c.Clear();
    c.m_nPicture = i;
    c.m_bBlock = (i == 2 || i == 4 || i == 5) ? 1 : 0;
    c.m_strChipName = names[i];
  }
  // 40 x 30 cells: an island in open sea with a few islets. The view follows the
  // cursor and reaches 9 cells left, 10 right and 7 up and down of it, so the sea
  // around the island is wide enough that no reachable cell shows the grid's edge.
  w.SetSize(40, 30);
  const char* rows[30] = {
      "2222222222222222222222222222222222222222",
      "2223322222222222222222222222222222222222",
      "2234443222222222222222222222222223322222",
      "2244544222222222222222222222222359532222",
      "2234432222222222222222222222222555952222",
      "2223322222222222222222222222222235532222",
      "2222222222222222222222222222222223222222",
      "2222222222222222222222222222222222222222",
      "2222222222222222222222222222222222222222",
      "2222222222220000440000555500022222222222",
      "2222222222208880400000550003022222222222",
      "2222222222200000111111111103022222222222",
      "2222222222204000100000000100022222222222",
      "2222222222200000100440000111022222222222",
      "2222222222211111100000000001022222222222",
      "2222222222200000000888800001022222222222",
      "2222222222200005550000000001022222222222",
      "2222222222200055500000077771122222222222",
      "2222222222200000000000077770022222222222",
      "2222222222200440008880000000022222222222",
      "2222222222200044000000000333322222222222",
      "2222222222220000000000000002222222222222",
      "2222222222222222222222222222222222222222",
      "2222232222222222222222222222222222222222",
      "2222343222222222222222222222222223332222",
      "2223444322222222233322222222222234843222",
      "2222343222222222223222222222222223332222",
      "2222232222222222222222222222222222222222",
      "2222222222222222222222222222222222222222",
      "2222222222222222222222222222222222222222",
  };
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) w.m_vCell.At(w.CellIndex(x, y)) = rows[y][x] - '0';
  w.m_nStartX = 11;
  w.m_nStartY = 14;

  // A world's marker (its picture row of bmp\WorldEvent.bmp) shows the
  // number row + 1: the story's worlds read 1 to 4 in the order they open,
  // the hard course 5.
  auto world = [](int icon, int stageNo, const char* caption, const char* file) {
    cWorldEntry e;
    e.m_nEntryKind = WORLD_ENTRY_WORLD;
    e.m_nIcon = icon;
    e.m_nStageNo = stageNo;
    e.m_bPassable = 1;
    e.m_bReplay = 1;
    e.m_strCaption = caption;
    e.m_strStageFile = file;
    return e;
  };
  auto point = [&w](int x, int y, const char* name, std::vector<cWorldEntry> entries) {
    cWorldPoint p;
    p.m_nX = x;
    p.m_nY = y;
    p.m_strName = name;
    p.m_vEntry.assign(entries.begin(), entries.end());
    w.m_vPoint.push_back(p);
  };
  point(14, 14, "First steps", {world(0, 1, "Meadow: first steps", "w01-1.stg4_816")});
  // The second world shows once the first is cleared; a wall stands there before.
  // Walls and roads have pictures of their own and a stage flag that no stage
  // sets (flag 0 is always set: it would show them as cleared worlds).
  constexpr int kNeverCleared = 999;
  cWorldEntry wall;
  wall.m_nEntryKind = WORLD_ENTRY_WALL;
  wall.m_nIcon = 5;
  wall.m_nStageNo = kNeverCleared;
  cWorldEntry hills = world(1, 2, "Hills: the long walk", "w02-1.stg4_816");
  hills.m_nNeedFlag = 1;
  point(19, 11, "Hills", {hills, wall});
  cWorldEntry road;
  road.m_nEntryKind = WORLD_ENTRY_ROAD;
  road.m_nIcon = 6;
  road.m_nStageNo = kNeverCleared;
  road.m_bPassable = 1;
  point(25, 11, "Crossing", {road});
  // The third world, Millbrook: the mill, then the village.
  cWorldEntry mill = world(2, 3, "Millbrook: the mill", "w04-1.stg4_816");
  mill.m_nNeedFlag = 2;
  point(27, 14, "Millbrook", {mill, wall});
  // The fourth and last: the golem's castle. Its clear is the end of the
  // game; the map then starts the next lap.
  cWorldEntry castle = world(3, 4, "Castle: the golem", "w03-1.stg4_816");
  castle.m_nNeedFlag = 3;
  castle.m_nClearAction = WORLD_CLEAR_NEXT_LAP;
  point(28, 17, "Castle", {castle, wall});
  // The hard course of the hills, for players with a good total.
  cWorldEntry course = world(4, 5, "Hills: hard course", "w02-1.stg4_816");
  course.m_bCourse = 1;
  course.m_nCourseA = 1;
  course.m_nCourseB = 2;
  course.m_nNeedTotal = 1000;
  course.m_nCondVar = 1;
  course.m_nCondValue = 0;
  course.m_nCondCompare = 2;
  point(25, 20, "Sands", {course, wall});
  if (!w.SaveToFile(DataPathTable[kPathWorldMap])) Fail("data\\WorldMap.dat");
}

void WriteCommonPalette() {
  cPaletteData p;
  std::vector<cBlockDef> blocks = CastBlocks();
  std::vector<cCharaDef> charas = CastCharas();
  std::vector<cItemDef> items = CastItems();
  p.m_vBlock.assign(blocks.begin(), blocks.end());
  p.m_vChara.assign(charas.begin(), charas.end());
  p.m_vItem.assign(items.begin(), items.end());
  if (!p.SaveToFile(DataPathTable[kPathCommonPalette])) Fail("data\\CommonPalette.cplt4");
}

}  // namespace sample
