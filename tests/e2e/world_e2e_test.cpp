// The story's front end on the sample game: a new story opens the world map,
// button 2 the world menu, and saving there writes the first story slot; a
// story continued from a slot keeps what the project's rules say it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/cp932.h"
#include "player_process.h"
#include "records/save_data.h"

namespace e2e_world_e2e_test {

using e2e::CopySample;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// Title (faded in by frame 11): button 1 on "new story". World map (faded
// in by about frame 45): button 2. World menu (about frame 70): button 1
// on "save", button 1 on slot 1, up to "save", button 1.
// With `from`, the player starts there and is sent to the game by --project.
void NewStoryAndSave(const std::string& game, const std::string& from = "") {
  std::ofstream(game + "/input.txt") << "20 b1\n21\n60 b2\n61\n90 b1\n91\n94 b1\n95\n98 up\n99\n102 b1\n103\n";
  std::vector<std::string> args = {"--headless", "--frames", "115", "--input", game + "/input.txt"};
  if (!from.empty()) args.insert(args.end(), {"--project", game});
  PlayerProcess p(from.empty() ? game : from, args);
  ASSERT_EQ(p.Wait(), 0) << p.Stderr() << ReadFile(game + "/Report_Game.txt");
  const std::string save = ReadFile(game + "/user_data/story/Story01.dat");
  ASSERT_GE(save.size(), 20u) << game;
  EXPECT_EQ(save.substr(0, 4), std::string("\x30\x03\x00\x00", 4));  // version 816
  // After the block count and the carried flag, the map position of a new
  // story: the map's start cell (11, 14).
  EXPECT_EQ(save.substr(12, 8), std::string("\x0b\x00\x00\x00\x0e\x00\x00\x00", 8));
}

TEST(WorldE2E, NewStoryMapMenuAndSave) {
  TempDir dir;
  CopySample(dir / "game");
  NewStoryAndSave(dir / "game");
}

// Japanese folder names are the normal case for these games, and the folder
// the player starts in may hold any character.
TEST(WorldE2E, PlaysAndSavesUnderFoldersNamedInAnyScript) {
  for (const char* name : {"ゲーム フォルダ", "café"}) {
    TempDir dir;
    const std::string game = dir / name;
    CopySample(game);
    NewStoryAndSave(game);
    NewStoryAndSave(game, dir.path());
    EXPECT_NE(ReadFile(game + "/Report_Game.txt").find("App : ver 816"), std::string::npos) << name;
  }
}

// The save record takes the project's challenge stages and lives from
// data\System.dat at start-up (the sample game: one challenge stage, three
// story lives): a continued story keeps its challenge record and best result,
// and a stored 999999 lives becomes the story's initial lives.
TEST(WorldE2E, ContinuedStoryKeepsWhatTheProjectsRulesAllow) {
  TempDir dir;
  const std::string game = dir / "game";
  CopySample(game);
  std::filesystem::create_directories(game + "/user_data/story");
  SaveRules = cSaveRules{};
  SaveRules.nChallengeStages = 40;
  {
    cSaveData s;
    s.m_vChallengeRecs.resize(40);
    s.m_vChallengeRecs.At(0).m_nFirst = 1;
    s.m_vChallengeRecs.At(0).m_nSecond = 4321;
    s.m_nChallengeReach = 7;
    s.m_nLife = kUnlimitedLives;
    s.m_nMapX = 11;
    s.m_nMapY = 14;
    std::string path;
    ASSERT_TRUE(host::Utf8ToCp932(game + "/user_data/story/Story01.dat", path));
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
  }
  // Title: down to "continue", button 1; slot 1, button 1. World map: button
  // 2; world menu: "save", down to slot 2, button 1, up to "save", button 1.
  std::ofstream(game + "/input.txt")
      << "20 down\n21\n24 b1\n25\n30 b1\n31\n70 b2\n71\n100 b1\n101\n104 down\n105\n108 b1\n109\n112 up\n113\n116 b1\n117\n";
  PlayerProcess p(game, {"--headless", "--frames", "130", "--input", game + "/input.txt"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  std::string path;
  ASSERT_TRUE(host::Utf8ToCp932(game + "/user_data/story/Story02.dat", path));
  SaveRules.nChallengeStages = 1;  // reading here keeps the first record as stored
  cSaveData s;
  ASSERT_TRUE(s.LoadFromFile(path.c_str())) << "the continued story was not saved to slot 2";
  ASSERT_EQ(s.m_vChallengeRecs.size(), 1u);
  EXPECT_EQ(s.m_vChallengeRecs.At(0).m_nFirst, 1);
  EXPECT_EQ(s.m_vChallengeRecs.At(0).m_nSecond, 4321);
  EXPECT_EQ(s.m_nChallengeReach, 1);
  EXPECT_EQ(s.m_nLife, 3);
  SaveRules = cSaveRules{};
}

}  // namespace e2e_world_e2e_test
