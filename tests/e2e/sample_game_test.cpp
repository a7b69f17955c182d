// The bundled sample game as the build writes it into <build>/sample-game:
// complete, loadable by the player's own classes, written again byte for byte,
// deterministic, and broad enough to exercise the whole system.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/image_file.h"
#include "host/wav_file.h"
#include "player_process.h"
#include "sample_common.h"
#include "records/database.h"
#include "records/palette_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace e2e_sample_game_test {

using e2e::InGameFolder;
using e2e::kGame;
namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::TempDir;

// Every regular file below `root`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

int RunShell(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame + "/data/System.dat")) GTEST_SKIP() << "the sample game was not built";
  }
};

TEST_F(SampleGame, HoldsEveryDataFileAndAPristineDefaultCopy) {
  std::vector<std::string> data = FilesBelow(kGame + "/data");
  std::set<std::string> have(data.begin(), data.end());
  for (const char* f : {"System.dat", "WorldMap.dat", "CommonPalette.cplt4", "database/AnimeSet.dat", "database/Anime.dat",
                        "database/Bmp_CharaExc.dat", "database/SwordType.dat", "database/Effect.dat",
                        "database/CharaEffect.dat", "database/ScrEffect.dat", "database/Picture.dat",
                        "database/Sound.dat", "database/Bgm.dat", "stg4/w01-1.stg4_816", "stg4/w02-1.stg4_816",
                        "stg4/w02-2.stg4_816", "stg4/w03-1.stg4_816", "stg4/w04-1.stg4_816", "stg4/w04-2.stg4_816",
                        "stg4/c01-1.stg4_816", "stg4/c01-2.stg4_816"})
    EXPECT_TRUE(have.count(f)) << f;
  EXPECT_EQ(FilesBelow(kGame + "/default"), data);
  for (const std::string& f : data) EXPECT_EQ(ReadFile(kGame + "/default/" + f), ReadFile(kGame + "/data/" + f)) << f;
}

TEST_F(SampleGame, DataCheckLoadsEveryFileAndWritesItAgainByteForByte) {
  const std::string tool = std::string(TW_BUILD_DIR) + "/datacheck";
  if (!fs::exists(tool)) GTEST_SKIP() << "datacheck not built";
  TempDir out;
  std::string command = tool + " --project " + kGame;
  const std::vector<std::string> data = FilesBelow(kGame + "/data");
  for (const std::string& f : data) command += " " + kGame + "/data/" + f;
  command += " --resave " + out.path() + " > " + (out / "log") + " 2>&1";
  ASSERT_EQ(RunShell(command), 0) << ReadFile(out / "log");
  for (const std::string& f : data) {
    const std::string name = fs::path(f).filename().string();
    EXPECT_EQ(ReadFile(out / name), ReadFile(kGame + "/data/" + f)) << f;
  }
}

TEST_F(SampleGame, TheGeneratorWritesTheSameBytesEveryRun) {
  const std::string tool = std::string(TW_BUILD_DIR) + "/samplegame";
  if (!fs::exists(tool)) GTEST_SKIP() << "samplegame not built";
  TempDir out;
  ASSERT_EQ(RunShell(tool + " " + out.path() + " > /dev/null 2>&1"), 0);
  // The build folder's copy may also hold what a player run left there, and
  // its System.ini is the user's once written (an older build's stays).
  const std::vector<std::string> files = FilesBelow(out.path());
  EXPECT_GT(files.size(), 100u);
  for (const std::string& f : files) {
    if (f != "System.ini") {
      EXPECT_EQ(ReadFile(out / f), ReadFile(kGame + "/" + f)) << f;
    }
  }
}

// Writing the game again (a rebuild) keeps the user's settings and saves.
TEST_F(SampleGame, WritingAgainKeepsSettingsAndSaves) {
  const std::string tool = std::string(TW_BUILD_DIR) + "/samplegame";
  if (!fs::exists(tool)) GTEST_SKIP() << "samplegame not built";
  TempDir out;
  ASSERT_EQ(RunShell(tool + " " + out.path() + " > /dev/null 2>&1"), 0);
  // The first writing: the player's own captions in the game's language.
  EXPECT_NE(ReadFile(out / "System.ini").find("\nEnglish=1\n"), std::string::npos);
  const std::string ini = "Direct3D=1\nWindowMode=0\nEnglish=1\nExit\n";
  { std::ofstream(out / "System.ini", std::ios::binary) << ini; }
  fs::create_directories(out / "user_data");
  { std::ofstream(out / "user_data/Save1.dat", std::ios::binary) << "save"; }
  std::error_code ec;
  fs::remove(out / "data/System.dat", ec);
  ASSERT_EQ(RunShell(tool + " " + out.path() + " > /dev/null 2>&1"), 0);
  EXPECT_EQ(ReadFile(out / "System.ini"), ini);
  EXPECT_EQ(ReadFile(out / "user_data/Save1.dat"), "save");
  EXPECT_EQ(ReadFile(out / "data/System.dat"), ReadFile(kGame + "/data/System.dat"));
}

TEST_F(SampleGame, ImagesHaveTheSizesAndPaletteThePlayerExpects) {
  struct Case {
    const char* file;
    int width, height;
  } cases[] = {
      {"bmp/Debug.bmp", 128, 80},         {"bmp/Block.bmp", 128, 480},       {"bmp/Character1.bmp", 640, 480},
      {"bmp/Shot.bmp", 128, 480},         {"bmp/Item.bmp", 128, 480},        {"bmp/Item_Mini.bmp", 64, 240},
      {"bmp/Mark.bmp", 64, 480},          {"bmp/Window.bmp", 640, 480},      {"bmp/StatusWindow.bmp", 640, 20},
      {"bmp/Title.bmp", 640, 480},        {"bmp/GameMode.bmp", 224, 224},        {"bmp/Accessory.bmp", 128, 224},   {"bmp/Symbol.bmp", 128, 64},
      {"bmp/Word.bmp", 320, 192},         {"bmp/WorldMapChip.bmp", 160, 64}, {"bmp/WorldEvent.bmp", 64, 224},
      {"bmp/WorldBack.bmp", 1280, 960},   {"bmp/back/Meadow.bmp", 640, 480}, {"bmp/back/Hills.bmp", 640, 480},
      {"bmp/back/Cave.bmp", 640, 480},    {"bmp/back/Castle.bmp", 640, 480}, {"bmp/chara_sp/Giant.bmp", 512, 192},
      {"bmp/sword/SwingL.bmp", 96, 32},   {"bmp/effect/Burst.bmp", 256, 32}, {"bmp/picture/Sign.bmp", 256, 160}, {"bmp/picture/OneUp.bmp", 48, 20},
  };
  host::DecodedImage pal;
  ASSERT_TRUE(host::LoadImageFile(kGame + "/bmp/plt/Palette.bmp", pal));
  ASSERT_EQ(pal.fileBits, 8);
  ASSERT_EQ(pal.palette.size(), 256u);
  // The top-left pixel is entry 0, the transparent colour; the swatch at
  // y 8-23 repeats the colour table for the full-colour renderers.
  EXPECT_EQ(pal.pixels[0] & 0xFFFFFF, pal.palette[0]);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(pal.pixels[size_t((8 + i / 16) * pal.width + i % 16)] & 0xFFFFFF, pal.palette[size_t(i)]) << i;
  EXPECT_NE(pal.palette[240], pal.palette[16]);
  EXPECT_NE(pal.palette[241], pal.palette[16]);

  for (const Case& c : cases) {
    host::DecodedImage img;
    ASSERT_TRUE(host::LoadImageFile(kGame + "/" + c.file, img)) << c.file;
    EXPECT_EQ(img.width, c.width) << c.file;
    EXPECT_EQ(img.height, c.height) << c.file;
    EXPECT_EQ(img.fileBits, 8) << c.file;
    EXPECT_EQ(img.palette, pal.palette) << c.file;
  }
  for (int v = 0; v < 24; ++v) {
    char name[64];
    std::snprintf(name, sizeof name, "/bmp/hbt/hbt%02d.dat", v);
    EXPECT_EQ(ReadFile(kGame + name).size(), 65536u) << name;
  }
}

// A special character sheet is cut like a character sheet, 16 blocks wide:
// with cells of n blocks, 16 / n cells to a row. Each of the twenty frames
// of a character row lies in its cell there, and nothing is drawn outside
// those cells (a frame drawn elsewhere can never show).
TEST_F(SampleGame, SpecialSheetsHoldEachFrameInTheCellItIsCutFrom) {
  InGameFolder in;
  ASSERT_EQ(Database.Load(), 1);
  ASSERT_GE(Database.m_vBmpCharaExc.size(), 2u);
  for (int n = 1; n < static_cast<int>(Database.m_vBmpCharaExc.size()); ++n) {
    const cBmpCharaExcDef& def = Database.m_vBmpCharaExc.At(n);
    SCOPED_TRACE(def.m_strFile);
    std::string file = def.m_strFile;
    std::replace(file.begin(), file.end(), '\\', '/');
    host::DecodedImage img;
    ASSERT_TRUE(host::LoadImageFile(file, img));
    const int blocks = def.m_bCellSize ? def.m_nCellSize : 1;
    ASSERT_TRUE(blocks >= 1 && 16 % blocks == 0) << blocks;
    const int edge = 32 * blocks, perRow = 16 / blocks;
    EXPECT_EQ(img.width, 512);
    std::vector<bool> inCell(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), false);
    for (int f = 0; f < 20; ++f) {
      const int x0 = f % perRow * edge, y0 = f / perRow * edge;
      int opaque = 0;
      for (int y = y0; y < y0 + edge && y < img.height; ++y)
        for (int x = x0; x < x0 + edge && x < img.width; ++x) {
          const size_t i = static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x);
          inCell[i] = true;
          opaque += (img.pixels[i] & 0xFFFFFFu) != (img.palette[0] & 0xFFFFFFu);
        }
      EXPECT_GT(opaque, 100) << "frame " << f;
    }
    int stray = 0;
    for (size_t i = 0; i < inCell.size(); ++i)
      stray += !inCell[i] && (img.pixels[i] & 0xFFFFFFu) != (img.palette[0] & 0xFFFFFFu);
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(SampleGame, SoundsAndMusicAreInTheFormatsThePlayerReads) {
  InGameFolder in;
  cDatabase db;
  ASSERT_EQ(db.Load(), 1);
  cSystemData sys;
  ASSERT_EQ(sys.LoadFromFile("data\\System.dat"), 1);
  std::vector<std::string> wavs(sys.m_vSoundFiles.begin(), sys.m_vSoundFiles.end());
  ASSERT_EQ(wavs.size(), 17u);
  ASSERT_GE(db.m_vSound.size(), 2u);
  for (size_t i = 1; i < db.m_vSound.size(); ++i) wavs.push_back(db.m_vSound[i].m_strFile);
  for (std::string f : wavs) {
    std::replace(f.begin(), f.end(), '\\', '/');
    host::WavPcm pcm;
    ASSERT_EQ(host::ReadWavFile(f, pcm), host::WavError::kNone) << f;
    EXPECT_EQ(pcm.rate, 22050) << f;
    EXPECT_EQ(pcm.bits, 8) << f;
    EXPECT_EQ(pcm.channels, 1) << f;
  }
  std::set<std::string> kinds;
  for (size_t i = 1; i < db.m_vBgm.size(); ++i) {
    std::string f = db.m_vBgm[i].m_strFile;
    std::replace(f.begin(), f.end(), '\\', '/');
    const std::string head = ReadFile(f).substr(0, 4);
    EXPECT_TRUE(head == "MThd" || head == "OggS") << f;
    kinds.insert(head);
  }
  EXPECT_EQ(kinds.size(), 2u) << "the music database has an OGG and a MIDI entry";
  for (int slot : sys.m_vMusic) EXPECT_TRUE(slot > 0 && size_t(slot) < db.m_vBgm.size());
}

// Everything a stage or the common palette defines, as the player loads it.
struct Defined {
  std::set<int> charaCmds, itemCmds, triggers, condKinds, compares, charaFx, scrFx;

  void Conds(const std::vector<cCond>& v) {
    for (const cCond& c : v) {
      condKinds.insert(c.m_nKind);
      if (c.m_nKind == 4) compares.insert(c.m_nCompare);
    }
  }
  void Command(const cFlowCmd& c, const cDatabase& db) {
    const int type = c.m_nSet == 0 ? c.m_nType : (c.m_nType >= 2 ? c.m_nType + 15 : -1);
    (c.m_nSet == 0 ? charaCmds : itemCmds).insert(c.m_nType);
    if (type == 30 && !c.m_vParam.empty()) charaFx.insert(db.m_vCharaEffect.At(c.m_vParam[0]).m_nKind);
    if (type == 31 && !c.m_vParam.empty()) scrFx.insert(db.m_vScrEffect.At(c.m_vParam[0]).m_nKind);
    if (c.m_pCondList) Conds(c.m_pCondList->m_vCond);
    for (const cFlow& f : c.m_vFlow) Flow(f, db);
  }
  void Flow(const cFlow& f, const cDatabase& db) {
    triggers.insert(f.m_nTrigger);
    Conds(f.m_vCond);
    for (const cFlowCmd& c : f.m_vCmd) Command(c, db);
  }
  void Lists(const std::vector<cBlockDef>& blocks, const std::vector<cCharaDef>& charas, const std::vector<cItemDef>& items,
             const cDatabase& db) {
    for (const cBlockDef& b : blocks) Conds(b.m_vCond);
    for (const cCharaDef& c : charas) {
      Conds(c.m_vCond);
      for (const cFlow& f : c.m_vFlow) Flow(f, db);
    }
    for (const cItemDef& i : items) {
      Conds(i.m_vCond);
      for (const cFlowCmd& c : i.m_vCmd) Command(c, db);
    }
  }
};

std::set<int> Range(int first, int last) {
  std::set<int> s;
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}

TEST_F(SampleGame, StagesAndPaletteLoadAndCoverTheWholeSystem) {
  InGameFolder in;
  e2e::SampleCommon data;
  ASSERT_EQ(data.Load(), 1);
  cDatabase& db = Database;
  cLoadEnv& env = data.env;
  cPaletteData& common = data.common;

  Defined cover;
  cover.Lists(common.m_vBlock, common.m_vChara, common.m_vItem, db);
  int stages = 0;
  std::set<int> hitKinds, specials;
  for (const std::string& f : FilesBelow("data/stg4")) {
    SCOPED_TRACE(f);
    cStageData s;
    cLoadEnv e = env;
    e.pStageInPlay = &s;
    const std::string path = "data\\stg4\\" + f;
    ASSERT_EQ(s.LoadFromFile(path.c_str(), &e), 1);
    ++stages;
    EXPECT_GE(s.FindHero(), 0);
    EXPECT_GE(s.m_nWidth, 20);
    EXPECT_GE(s.m_nHeight, 15);
    EXPECT_EQ(s.m_nViewExtraX, s.m_nWidth * 32);
    EXPECT_EQ(s.m_nViewExtraY, s.m_nHeight * 32);
    EXPECT_EQ(s.m_vNames.size(), size_t(kStageNames));
    EXPECT_GE(s.m_vBgLayers.size(), 1u);
    EXPECT_TRUE(s.m_nHitLevel >= 1 && s.m_nHitLevel <= 20);
    for (const cBlockDef& b : s.m_vPlacedBlocks) {
      hitKinds.insert(b.m_nHitKind);
      specials.insert(b.m_nSpecial);
    }
    cover.Lists(s.m_vPalBlocks, s.m_vPalCharas, s.m_vPalItems, db);
    cover.Lists(s.m_vPlacedBlocks, s.m_vPlacedCharas, s.m_vPlacedItems, db);
  }
  EXPECT_GE(stages, 6);
  EXPECT_EQ(hitKinds, Range(0, 2));
  EXPECT_EQ(specials, Range(0, 5));
  EXPECT_EQ(cover.charaCmds, Range(1, 39));
  EXPECT_EQ(cover.itemCmds, Range(1, 24));
  EXPECT_EQ(cover.triggers, Range(0, 22));
  EXPECT_EQ(cover.condKinds, Range(1, 7));
  EXPECT_EQ(cover.compares, Range(0, 7));
  EXPECT_EQ(cover.charaFx, Range(1, 16));
  EXPECT_EQ(cover.scrFx, Range(1, 13));
}

// One game in one language: every text the project sets is English (plain
// ASCII), and walls and roads on the map never show as cleared worlds (stage
// flag 0 is always set).
TEST_F(SampleGame, TextsAreEnglishAndMapMarkersAreNeverCleared) {
  InGameFolder in;
  cSystemData sys;
  ASSERT_EQ(sys.LoadFromFile("data\\System.dat"), 1);
  std::vector<std::string> texts = {sys.m_strTitle};
  for (const std::string& t : sys.m_vTexts) texts.push_back(t);
  for (const cCmd& c : sys.m_vTitleMenu) texts.push_back(c.m_strText);
  for (const cCmd& c : sys.m_vWorldMenu) texts.push_back(c.m_strText);
  for (const cCmd& c : sys.m_vOptionMenu) texts.push_back(c.m_strText);
  for (const std::string& t : sys.m_vRankEntryModes) texts.push_back(t);
  for (const cStatusItem& st : sys.m_vStatusItems) texts.push_back(st.m_strName);
  cWorldMapData w;
  ASSERT_EQ(w.LoadFromFile("data\\WorldMap.dat"), 1);
  texts.push_back(w.m_strName);
  std::set<int> worldStages;
  for (const cWorldPoint& p : w.m_vPoint) {
    texts.push_back(p.m_strName);
    for (const cWorldEntry& e : p.m_vEntry) {
      texts.push_back(e.m_strCaption);
      if (e.m_nEntryKind == WORLD_ENTRY_WORLD) worldStages.insert(e.m_nStageNo);
    }
  }
  for (const std::string& t : texts)
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << t;
  for (const cWorldPoint& p : w.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry) {
      if (e.m_nEntryKind == WORLD_ENTRY_WORLD) continue;
      EXPECT_NE(e.m_nStageNo, 0) << p.m_strName;
      EXPECT_EQ(worldStages.count(e.m_nStageNo), 0u) << p.m_strName;
      EXPECT_EQ(e.m_bPassable, e.m_nEntryKind == WORLD_ENTRY_ROAD ? 1 : 0) << p.m_strName;
    }
}

TEST_F(SampleGame, WorldMapNamesStagesThatExist) {
  InGameFolder in;
  cWorldMapData w;
  ASSERT_EQ(w.LoadFromFile("data\\WorldMap.dat"), 1);
  bool course = false;
  int worlds = 0;
  for (const cWorldPoint& p : w.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry) {
      if (e.m_nEntryKind != WORLD_ENTRY_WORLD) continue;
      ++worlds;
      course = course || e.m_bCourse;
      EXPECT_TRUE(fs::exists("data/stg4/" + e.m_strStageFile)) << e.m_strStageFile;
    }
  EXPECT_GE(worlds, 4);
  EXPECT_TRUE(course);
}

// The story's worlds open one after the other (each needs the flag of the
// one before); their markers, rows of bmp/WorldEvent.bmp whose pictures show
// the number row + 1, read 1, 2, 3, 4 in that order, and the hard course's
// marker is none of them.
TEST_F(SampleGame, MapMarkersNumberTheWorldsInTheOrderTheyOpen) {
  InGameFolder in;
  cWorldMapData w;
  ASSERT_EQ(w.LoadFromFile("data\\WorldMap.dat"), 1);
  std::vector<std::pair<int, int>> story;  // need flag, marker row
  std::set<int> courses;
  for (const cWorldPoint& p : w.m_vPoint)
    for (const cWorldEntry& e : p.m_vEntry) {
      if (e.m_nEntryKind != WORLD_ENTRY_WORLD) continue;
      if (e.m_bCourse) courses.insert(e.m_nIcon);
      else story.emplace_back(e.m_nNeedFlag, e.m_nIcon);
    }
  std::sort(story.begin(), story.end());
  ASSERT_EQ(story.size(), 4u);
  for (size_t k = 0; k < story.size(); ++k) {
    EXPECT_EQ(story[k].second + 1, static_cast<int>(k) + 1) << "world " << k + 1;
    EXPECT_EQ(courses.count(story[k].second), 0u) << "world " << k + 1;
  }
}

// The stages a player meets, loaded as the player loads them.
std::vector<std::pair<std::string, cStageData>> MetStages() {
  e2e::SampleCommon data;
  EXPECT_EQ(data.Load(), 1);
  std::vector<std::pair<std::string, cStageData>> out;
  for (const std::string& f : e2e::StagesAPlayerMeets()) {
    out.emplace_back(f, cStageData());
    cLoadEnv e = data.env;
    e.pStageInPlay = &out.back().second;
    EXPECT_EQ(out.back().second.LoadFromFile(("data\\stg4\\" + f).c_str(), &e), 1) << f;
  }
  return out;
}

constexpr int kMessageCmd = 19;  // character command "show a message"

bool IsMessage(const cFlowCmd& c) {
  return c.m_nSet == 0 && c.m_nType == kMessageCmd && c.m_vParam.size() > 15 && c.m_vParam[15] == 0;
}

// Someone who holds the game with a word (a message that stops it until
// confirmed or for its time) speaks when UP is pressed next to him, never
// at a touch or as the hero passes, and stands where the hero next to him
// has firm ground: no deadly block and no fall within his reach. A word at
// a character's fall is its last and needs no asking.
TEST_F(SampleGame, WhoHoldsTheGameToTalkIsAskedWithUpOverFirmGround) {
  InGameFolder in;
  constexpr int kFallen = 3, kNear = 7, kUp = 3;
  int talkers = 0;
  for (const auto& [file, s] : MetStages()) {
    const e2e::StageGrid g(s);
    for (const cCharaDef& c : s.m_vPlacedCharas)
      for (const cFlow& f : c.m_vFlow) {
        const bool holds = std::any_of(f.m_vCmd.begin(), f.m_vCmd.end(),
                                       [](const cFlowCmd& m) { return IsMessage(m) && m.m_vParam[8] != 0; });
        if (!holds || f.m_nTrigger == kFallen) continue;
        ++talkers;
        SCOPED_TRACE(file + ": " + c.m_strName + " at column " + std::to_string(c.m_nX));
        ASSERT_EQ(f.m_vKeyStep.size(), 1u) << "speaks without being asked";
        const cKeyStep& k = f.m_vKeyStep[0];
        for (size_t key = 0; key < k.m_vKey.size(); ++key) EXPECT_EQ(k.m_vKey[key] != 0, key == kUp) << "key " << key;
        const auto near = std::find_if(f.m_vCond.begin(), f.m_vCond.end(), [](const cCond& x) { return x.m_nKind == kNear; });
        ASSERT_NE(near, f.m_vCond.end()) << "speaks from afar";
        // His reach in half blocks of 16 pixels, from the middle of his cell:
        // the hero's body may stand in the cells it touches.
        const int cells = near->m_nValue * 16 / 32 + 1;
        const int floor = g.GroundBelow(c.m_nX, c.m_nY);
        for (int x = c.m_nX - cells; x <= c.m_nX + cells; ++x)
          EXPECT_GE(g.Top(std::clamp(x, 0, g.Width() - 1), floor), 0) << "a hazard in reach at column " << x;
      }
  }
  // The meadow's villager and the statue (the shopkeeper's question lets
  // the game go on, so that its answer keys reach him).
  EXPECT_GE(talkers, 2);
}

// In a stage where a word stays on the screen for a while (the game going
// on), every word is kept under one message ID: a new one takes the place
// of the one before, so no box is drawn over another. The words are in the
// game's one language, plain English.
TEST_F(SampleGame, WordsThatStayAreEnglishAndNeverOverlapAnother) {
  InGameFolder in;
  int stages = 0;
  for (const auto& [file, s] : MetStages()) {
    std::vector<const cFlowCmd*> words;
    for (const cCharaDef& c : s.m_vPlacedCharas)
      for (const cFlow& f : c.m_vFlow)
        for (const cFlowCmd& m : f.m_vCmd)
          if (IsMessage(m)) words.push_back(&m);
    const bool stays = std::any_of(words.begin(), words.end(),
                                   [](const cFlowCmd* m) { return m->m_vParam[6] == 2 && m->m_vParam[8] == 0; });
    if (!stays) continue;
    ++stages;
    SCOPED_TRACE(file);
    for (const cFlowCmd* m : words) {
      const std::string& t = m->m_strText;
      EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << t;
      EXPECT_EQ(m->m_vParam[12], 1) << m->m_strText;
      EXPECT_EQ(m->m_vParam[13], words.front()->m_vParam[13]) << m->m_strText;
    }
  }
  EXPECT_GE(stages, 2);  // the mill and the village
}

// The map scene shows 20 x 15 cells with the cursor 9 cells from the left and
// 7 from the top; from every cell the cursor can walk to, that view stays on the
// grid, and the background image covers the whole grid.
TEST_F(SampleGame, WorldMapViewStaysOnTheGridFromEveryReachableCell) {
  InGameFolder in;
  cWorldMapData w;
  ASSERT_EQ(w.LoadFromFile("data\\WorldMap.dat"), 1);
  host::DecodedImage back;
  ASSERT_TRUE(host::LoadImageFile("bmp/WorldBack.bmp", back));
  EXPECT_EQ(back.width, w.m_nWidth * 32);
  EXPECT_EQ(back.height, w.m_nHeight * 32);

  auto walkable = [&w](int x, int y) {
    if (x < 0 || y < 0 || x >= w.m_nWidth || y >= w.m_nHeight) return false;
    return w.m_vChip.At(w.m_vCell.At(w.CellIndex(x, y))).m_bBlock == 0;
  };
  ASSERT_TRUE(walkable(w.m_nStartX, w.m_nStartY));
  std::set<std::pair<int, int>> seen{{w.m_nStartX, w.m_nStartY}};
  std::vector<std::pair<int, int>> todo{{w.m_nStartX, w.m_nStartY}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    EXPECT_TRUE(x >= 9 && x + 10 < w.m_nWidth && y >= 7 && y + 7 < w.m_nHeight) << x << "," << y;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      if (walkable(x + dx, y + dy) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
  }
  for (const cWorldPoint& p : w.m_vPoint) EXPECT_TRUE(seen.count({p.m_nX, p.m_nY})) << p.m_strName;
}

// A conveyor belt shows the way it carries: a belt that takes the speed down
// (special kind 4) carries left and draws arrows that point left, one that
// adds to it (kind 5) carries right and points right. The arrows are the
// brightest pixels of the block's cell (15 cells to a column of the sheet);
// an arrow's tip, on its middle row, lies on the side it points to.
TEST_F(SampleGame, ConveyorBeltsPointTheWayTheyCarry) {
  InGameFolder in;
  e2e::SampleCommon data;
  ASSERT_EQ(data.Load(), 1);
  host::DecodedImage sheet;
  ASSERT_TRUE(host::LoadImageFile("bmp/Block.bmp", sheet));
  int belts = 0;
  for (const cBlockDef& b : data.common.m_vBlock) {
    if (b.m_nSpecial != 4 && b.m_nSpecial != 5) continue;
    SCOPED_TRACE(b.m_strName);
    ++belts;
    const int cx = (b.m_nGraphicNo / 15) * 32, cy = (b.m_nGraphicNo % 15) * 32;
    auto lum = [&](int x, int y) {
      const uint32_t p = sheet.pixels[static_cast<size_t>(cy + y) * static_cast<size_t>(sheet.width) +
                                      static_cast<size_t>(cx + x)];
      return static_cast<int>(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF));
    };
    int top = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) top = std::max(top, lum(x, y));
    // Mean column of the arrows on their middle row and on the rows of their
    // arms' ends.
    double tip = 0, arms = 0;
    int nTip = 0, nArms = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (lum(x, y) != top) continue;
        if (y == 16) tip += x, ++nTip;
        else nArms += 1, arms += x;
      }
    ASSERT_GT(nTip, 0);
    ASSERT_GT(nArms, 0);
    const bool pointsLeft = tip / nTip < arms / nArms;
    EXPECT_EQ(pointsLeft, b.m_nSpecial == 4);
  }
  EXPECT_EQ(belts, 2);
}

// The lines of a report log that tell of an error ("LoadImage Err ...",
// "err V[...]"): none in a clean game.
std::string ErrorLines(const std::string& log) {
  std::istringstream in(log);
  std::string line, found;
  while (std::getline(in, line)) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("err") != std::string::npos) found += line + "\n";
  }
  return found;
}

// The title, then a stage started from the command line: the stage start
// loads every picture the surface table names (eight character sheets among
// them), and none is missing.
TEST_F(SampleGame, HeadlessPlayerRunShowsNoErrorBox) {
  TempDir dir;
  fs::copy(kGame, dir.path(), fs::copy_options::recursive);
  e2e::PlayerProcess p(dir.path(), {"--headless", "--frames", "60"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  // A headless message box prints "[caption] text -> answer".
  EXPECT_EQ(p.Stderr().find("] "), std::string::npos) << p.Stderr();
  e2e::PlayerProcess stage(dir.path(), {"--headless", "--frames", "60", "data/stg4/w01-1.stg4_816"});
  ASSERT_EQ(stage.Wait(), 0) << stage.Stderr();
  const std::string log = e2e::ReadFile(dir / "Report_Game.txt");
  EXPECT_NE(log.find("App : ver 816"), std::string::npos) << log;
  EXPECT_EQ(ErrorLines(log), "");
}

// The benchmark's heavy project plays its stage past the start of its flows
// (the wave, the overlay picture, the first message window come at about
// frame 90) without an error box, for every frame asked: a picture or image
// that fails to load would end the run early with an error.
TEST(HeavyGame, PlaysItsStageWithoutAnErrorToTheLastFrame) {
  const std::string game = std::string(TW_BUILD_DIR) + "/heavy-game";
  if (!fs::exists(game + "/data/stg4/heavy.stg4_816")) GTEST_SKIP() << "the heavy project was not built";
  TempDir dir;
  fs::copy(game, dir.path(), fs::copy_options::recursive);
  e2e::PlayerProcess p(dir.path(), {"--project", ".", "--headless", "--frames", "150", "--fps-report",
                                    "data/stg4/heavy.stg4_816"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  EXPECT_EQ(p.Stderr().find("] "), std::string::npos) << p.Stderr();
  EXPECT_EQ(p.Stdout().rfind("frames 150 ", 0), 0u) << p.Stdout();
  EXPECT_EQ(ErrorLines(e2e::ReadFile(dir / "Report_Game.txt")), "");
}

// A field of an --fps-report line, -1 when missing.
long FpsField(const std::string& out, const std::string& key) {
  const size_t at = out.find(" " + key + " ");
  return at == std::string::npos ? -1 : std::atol(out.c_str() + at + key.size() + 2);
}

// What a scene's first frames draw into was mapped by its load: after it,
// no frame takes more than a few dozen page faults. (A picture or work
// surface whose first touch fell on a frame would take 300 for 640 x 480;
// what play itself makes in its first frames, shots and hit boxes, takes a
// few, and the sanitizers' bookkeeping some more.) The title's load runs in
// the first frame, the stage's too when it is played from the command line;
// the report leaves the first frame out.
TEST(HeavyGame, FramesAfterALoadTakeFewPageFaults) {
  const std::string heavy = std::string(TW_BUILD_DIR) + "/heavy-game";
  if (!fs::exists(heavy + "/data/stg4/heavy.stg4_816")) GTEST_SKIP() << "the heavy project was not built";
  const struct {
    std::string game;
    std::vector<std::string> args;
    long most;
  } runs[] = {
      {std::string(TW_BUILD_DIR) + "/sample-game", {"--frames", "120"}, 64},
      {heavy, {"--frames", "60", "data/stg4/heavy.stg4_816"}, 64},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.game);
    TempDir dir;
    fs::copy(run.game, dir.path(), fs::copy_options::recursive);
    std::vector<std::string> args = {"--project", ".", "--headless", "--fps-report"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    e2e::PlayerProcess p(dir.path(), args);
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    const long faults = FpsField(p.Stdout(), "faults_max");
    ASSERT_GE(faults, 0) << p.Stdout();
    EXPECT_LE(faults, run.most) << p.Stdout();
    EXPECT_GE(FpsField(p.Stdout(), "faults_worst_frame"), 2) << p.Stdout();
    EXPECT_LE(FpsField(p.Stdout(), "settled_faults_max"), faults) << p.Stdout();
  }
}

// A picture the flows show but the project lacks: the error box names the
// file and the run ends in order with the error status.
TEST(HeavyGame, AMissingPictureEndsTheRunWithTheErrorStatus) {
  const std::string game = std::string(TW_BUILD_DIR) + "/heavy-game";
  if (!fs::exists(game + "/data/stg4/heavy.stg4_816")) GTEST_SKIP() << "the heavy project was not built";
  TempDir dir;
  fs::copy(game, dir.path(), fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(dir.path() + "/bmp/picture/HeavyOverlay.bmp"));
  e2e::PlayerProcess p(dir.path(), {"--project", ".", "--headless", "--frames", "150", "data/stg4/heavy.stg4_816"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  EXPECT_NE(p.Stderr().find("HeavyOverlay.bmp"), std::string::npos) << p.Stderr();
}

}  // namespace e2e_sample_game_test
