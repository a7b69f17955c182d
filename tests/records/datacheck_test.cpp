// The data checker's kind registry, and its command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// The registry is part of the tool, which is built from its own sources; only
// this test file compiles it in.
#include "../tools/datacheck/kinds.cpp"
#include "app/boot_data.h"
#include "app/window_data.h"
#include "fixtures/byte_builder.h"
#include "ja_text.h"
#include "records/option_data.h"
#include "records/palette_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"

namespace records_datacheck_test {

class cOne : public cRecord {
 public:
  int32_t v = 0;
  void RegisterFields(cFields& f, uint32_t) override { f.Field(v); }
};

TEST(DataCheckKinds, MostSpecificPatternWins) {
  RegisterFileKind(RecordKind<cOne>("any dat", "*.dat"));
  RegisterFileKind(RecordKind<cOne>("option", "user_data/Option.dat"));
  RegisterFileKind(RecordKind<cOne>("system", "System.dat"));
  RegisterFileKind(RecordKind<cOne>("stage", "*.stg4_*"));
  auto kind = [](const char* p) {
    const cFileKind* k = FindFileKind(p);
    return k ? k->name : std::string("-");
  };
  EXPECT_EQ(kind("/g/data/system.DAT"), "system");
  EXPECT_EQ(kind("/g/USER_DATA/option.dat"), "option");
  EXPECT_EQ(kind("/g/data/Option.dat"), "any dat");
  EXPECT_EQ(kind("/g/stage/a.stg4_816"), "stage");
  EXPECT_EQ(kind("/g/stage/a.stg"), "-");
}

TEST(DataCheckKinds, RecordKindLoadsAndReportsAsTheSystem) {
  char tmpl[] = "/tmp/tw-dc-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  cFileKind k = RecordKind<cOne>("one", "*.one");
  cFileKind custom = RecordKind<cOne>("one", "*.one", "%s broke");

  std::string path = dir + "/a.one";
  {
    std::ofstream f(path, std::ios::binary);
    f.write("\x31\x03\x00\x00", 4);  // 817
  }
  std::string message;
  EXPECT_EQ(k.load(path.c_str(), nullptr, message), nullptr);
  EXPECT_EQ(message, FormatPath(ja::ReadFailed, path.c_str()) + ja::TooNewVersion);
  EXPECT_EQ(custom.load((dir + "/none.one").c_str(), nullptr, message), nullptr);
  EXPECT_EQ(message, dir + "/none.one broke");

  cOne one;
  one.v = 5;
  ASSERT_EQ(one.SaveToFile(path.c_str()), 1);
  auto loaded = k.load(path.c_str(), nullptr, message);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(static_cast<cLoadedRecord<cOne>*>(loaded.get())->record.v, 5);
  EXPECT_TRUE(loaded->Save((dir + "/b.one").c_str()));
  std::ifstream a(path, std::ios::binary), b(dir + "/b.one", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  std::filesystem::remove_all(dir);
}

int RunTool(const std::string& args) {
  std::string tool = std::string(TW_BUILD_DIR) + "/datacheck";
  int rc = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(DataCheckTool, ExitCodes) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  EXPECT_EQ(RunTool(""), 2);
  EXPECT_EQ(RunTool("--resave"), 2);
  EXPECT_EQ(RunTool("--bogus x"), 2);
  EXPECT_EQ(RunTool("/no/such/file.unknownkind"), 1);
}

// A registered kind through the real tool: a file written by its class comes
// back byte for byte with --resave; a damaged one fails the run.
TEST(DataCheckTool, ResaveReproducesTheFile) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  char tmpl[] = "/tmp/tw-dct-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/user_data");
  std::filesystem::create_directories(dir + "/out");
  cOptionData opt;
  ASSERT_EQ(opt.SaveToFile((dir + "/user_data/Option.dat").c_str()), 1);
  // A common palette whose character carries a flow with a shot command.
  cPaletteData pal;
  pal.m_vChara.resize(3);
  pal.m_vChara[2].m_vFlow.resize(1);
  pal.m_vChara[2].m_vFlow[0].m_vCmd.resize(1);
  pal.m_vChara[2].m_vFlow[0].m_vCmd[0].m_nType = 11;
  NewEdShot(pal.m_vChara[2].m_vFlow[0].m_vCmd[0].m_pShot);
  ASSERT_EQ(pal.SaveToFile((dir + "/CommonPalette.cplt4").c_str()), 1);
  EXPECT_EQ(RunTool(dir + "/user_data/Option.dat " + dir + "/CommonPalette.cplt4 --resave " + dir + "/out"), 0);
  auto read = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_EQ(read(dir + "/out/Option.dat"), read(dir + "/user_data/Option.dat"));
  EXPECT_EQ(read(dir + "/out/CommonPalette.cplt4"), read(dir + "/CommonPalette.cplt4"));

  std::filesystem::resize_file(dir + "/user_data/Option.dat", 6);
  EXPECT_EQ(RunTool(dir + "/user_data/Option.dat"), 1);
  std::filesystem::remove_all(dir);
}

// The user files of the shell: the start dialog's choice and the window
// position as the player writes them, and the key configuration's block;
// each comes back byte for byte, and a key configuration that cannot be
// read fails.
TEST(DataCheckTool, UserFilesOfTheShell) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  char tmpl[] = "/tmp/tw-dcu-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/user_data");
  std::filesystem::create_directories(dir + "/out");
  cBootData boot;
  boot.nDirect3D = 0;
  boot.bNoAsk = 1;
  ASSERT_EQ(boot.SaveToFile((dir + "/user_data/Boot.dat").c_str()), 1);
  cWindowData window;
  window.Set(40, 50, 800, 600, 1);
  ASSERT_EQ(window.SaveToFile((dir + "/user_data/Window.dat").c_str()), 1);
  std::string keys;
  for (int i = 0; i < 108; ++i) keys += static_cast<char>(i * 7 + 1);
  std::ofstream(dir + "/user_data/KeyConfig.dat", std::ios::binary) << keys;
  const std::string files = dir + "/user_data/Boot.dat " + dir + "/user_data/Window.dat " + dir + "/user_data/KeyConfig.dat";
  EXPECT_EQ(RunTool(files + " --resave " + dir + "/out"), 0);
  auto read = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  for (const char* name : {"Boot.dat", "Window.dat", "KeyConfig.dat"})
    EXPECT_EQ(read(dir + "/out/" + name), read(dir + "/user_data/" + name)) << name;
  EXPECT_EQ(RunTool(dir + "/none/user_data/KeyConfig.dat"), 1);  // no such file
  std::filesystem::resize_file(dir + "/user_data/Boot.dat", 6);
  EXPECT_EQ(RunTool(dir + "/user_data/Boot.dat"), 1);
  std::filesystem::remove_all(dir);
}

// Outside a project a file is checked by what it holds alone: story saves
// keep their map cells, challenge reach and challenge records
// byte for byte; a window position off the screen's top-left comes back on it.
TEST(DataCheckTool, UserFilesOutsideAProject) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  char tmpl[] = "/tmp/tw-dcp-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/user_data/story");
  std::filesystem::create_directories(dir + "/out");
  // Saves of projects the tool is not shown: one of a new project's 40
  // challenge stages, one of a 50-stage project with a world-map cell far
  // beyond a new project's map, one of a 1-stage project. Written as their
  // projects wrote them, they come back byte for byte: the tool has no world
  // map or stage count to fit them to.
  const struct {
    int stages, mapX, mapY;
  } saves[] = {{40, 3, 2}, {50, 30, 20}, {1, 30, 20}};
  const cSaveRules rules = SaveRules;
  std::string files;
  for (size_t n = 0; n < std::size(saves); ++n) {
    SaveRules.bProjectKnown = false;  // the fixture is written as it is built
    cSaveData save;
    save.m_nMapX = saves[n].mapX;
    save.m_nMapY = saves[n].mapY;
    save.m_nChallengeReach = std::min(7, saves[n].stages);
    save.m_vChallengeRecs.resize(static_cast<size_t>(saves[n].stages));
    for (int i = 0; i < std::min(6, saves[n].stages); ++i) {
      save.m_vChallengeRecs.At(i).m_nFirst = 1;
      save.m_vChallengeRecs.At(i).m_nSecond = 100 * (i + 1);
    }
    const std::string path = dir + "/user_data/story/Story0" + std::to_string(n + 1) + ".dat";
    ASSERT_EQ(save.SaveToFile(path.c_str()), 1);
    files += path + " ";
  }
  SaveRules = rules;
  fixture::ByteBuilder window;
  window.I32(816).I32(5).I32(-50).I32(-20).I32(640).I32(480).I32(0).I32(0);
  ASSERT_TRUE(window.WriteFile(dir + "/user_data/Window.dat"));

  EXPECT_EQ(RunTool(files + dir + "/user_data/Window.dat --resave " + dir + "/out"), 0);
  auto read = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  for (size_t n = 0; n < std::size(saves); ++n) {
    const std::string name = "Story0" + std::to_string(n + 1) + ".dat";
    const std::string in = read(dir + "/user_data/story/" + name);
    ASSERT_GT(in.size(), 16u) << name;
    EXPECT_TRUE(read(dir + "/out/" + name) == in) << name;
  }
  EXPECT_EQ(read(dir + "/out/Window.dat"),
            fixture::ByteBuilder().I32(816).I32(5).I32(0).I32(0).I32(640).I32(480).I32(0).I32(0).AsString());
  std::filesystem::remove_all(dir);
}

// Stages and replays: written by the player's classes, read back and written
// again byte for byte; a stage without its end marker or its hero fails.
TEST(DataCheckTool, StagesAndReplays) {
  if (!std::filesystem::exists(std::string(TW_BUILD_DIR) + "/datacheck")) GTEST_SKIP() << "datacheck not built";
  char tmpl[] = "/tmp/tw-dcs-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::filesystem::create_directories(dir + "/out");
  auto stage = std::make_unique<cStageData>();
  stage->m_nWidth = 40;
  stage->m_nHeight = 20;
  stage->m_vPalCharas.resize(3);
  stage->m_vPalCharas[2].m_strName = "enemy";
  stage->m_vPlacedCharas.resize(2);
  stage->m_vPlacedCharas[1].m_nGraphicNo = 1;
  stage->m_vPlacedCharas[1].m_nControl = 0;
  stage->m_vPlacedBlocks.resize(5);
  ASSERT_EQ(stage->SaveToFile((dir + "/a.stg4_816").c_str()), 1);
  cReplayData rec;
  for (int i = 0; i < 50; ++i) rec.Record(static_cast<uint16_t>(i / 7), static_cast<uint16_t>(i / 3));
  // The replay's save under a new project's rules, as the tool reads it
  // outside a project (40 challenge stages).
  const cSaveRules rules = SaveRules;
  SaveRules.nChallengeStages = 40;
  cSaveData save;
  ASSERT_EQ(SaveReplayFile(rec, (dir + "/a.rpl4_816").c_str(), *stage, *stage, save), 1);
  SaveRules = rules;
  EXPECT_EQ(RunTool(dir + "/a.stg4_816 " + dir + "/a.rpl4_816 --resave " + dir + "/out"), 0);
  auto read = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_TRUE(read(dir + "/out/a.stg4_816") == read(dir + "/a.stg4_816"));
  EXPECT_TRUE(read(dir + "/out/a.rpl4_816") == read(dir + "/a.rpl4_816"));

  stage->m_vPlacedCharas[1].m_nControl = 1;
  ASSERT_EQ(stage->SaveToFile((dir + "/nohero.stg4_816").c_str()), 1);
  EXPECT_EQ(RunTool(dir + "/nohero.stg4_816"), 1);
  std::filesystem::resize_file(dir + "/a.stg4_816", std::filesystem::file_size(dir + "/a.stg4_816") - 1);
  EXPECT_EQ(RunTool(dir + "/a.stg4_816"), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace records_datacheck_test
