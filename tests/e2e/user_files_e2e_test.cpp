// The player's own files when they cannot be read (written by a newer
// version, cut short, garbage): each is said once in the report log, and a
// write never goes over one: the old bytes are kept beside it, under the name
// with ".set-aside" added, before the fresh file is written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/byte_builder.h"
#include "fixtures/minimal_project.h"
#include "player_process.h"
#include "playthrough_story.h"

namespace e2e_user_files_e2e_test {

using e2e::kReadFailed;
using e2e::Count;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;
using fixture::ByteBuilder;

// A guard against a hang only: sanitizer builds on a busy machine are slow.

const std::string kTooNew = "ソフトより上位のバージョンのファイルは使用できません。";

void CopySampleWithUserFolders(const TempDir& dir) {
  e2e::CopySample(dir);
  std::filesystem::create_directories(dir / "user_data/story");
  std::filesystem::create_directories(dir / "user_data/free");
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What every case checks: the old bytes kept aside, a fresh file of version
// 816 in their place, one report line naming the file (with the too-new line
// when it was refused for its version) and one saying where it was kept, both
// naming it with '/' between folders as `file` does.
void ExpectKeptAside(const TempDir& dir, const std::string& file, const std::string& old, bool tooNew) {
  SCOPED_TRACE(file);
  EXPECT_EQ(ReadFile(dir / (file + ".set-aside")), old);
  const std::string fresh = ReadFile(dir / file);
  ASSERT_GE(fresh.size(), 4u);
  EXPECT_EQ(fresh.substr(0, 4), std::string("\x30\x03\0\0", 4));
  const std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_EQ(Count(report, file + kReadFailed), 1) << report;
  EXPECT_EQ(Count(report, kTooNew) >= 1, tooNew) << report;
  EXPECT_EQ(Count(report, file + " was kept as " + file + ".set-aside"), 1) << report;
}

// Options written by a newer version, and options cut short: the options
// scene's save (title, down five times, the music switched off, back) keeps
// them aside.
TEST(UserFilesE2E, OptionsSaveKeepsAnUnreadableFileAside) {
  const std::string tooNew =
      ByteBuilder().I32(817).I32(4).I32(3).I32(1).I32(9).I32(2).I32(1).String("abc").AsString();
  const struct {
    std::string bytes;
    bool tooNew;
  } cases[] = {{tooNew, true}, {std::string("\x30\x03\0\0\x04\0", 6), false}};
  for (const auto& c : cases) {
    TempDir dir;
    CopySampleWithUserFolders(dir);
    Write(dir / "user_data/Option.dat", c.bytes);
    std::ofstream(dir / "input.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 down\n33\n36 down\n37\n40 b1\n41\n"
                                        "70 down\n71\n74 b1\n75\n78 up\n79\n82 b1\n83\n102 b2\n103\n";
    PlayerProcess p(dir.path(), {"--headless", "--frames", "130", "--input", dir / "input.txt"});
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    ExpectKeptAside(dir, "user_data/Option.dat", c.bytes, c.tooNew);
    // The fresh file holds the options of this run: music off.
    EXPECT_EQ(ReadFile(dir / "user_data/Option.dat").substr(12, 4), std::string(4, '\0'));
  }
}

// A ranking of a newer version with an entry in each of its five lists: the
// stage is cleared and F3 registers "XYZ". The five entries stay in the file
// kept aside; the fresh file holds the new entry.
TEST(UserFilesE2E, RankingRegistrationKeepsANewerRankingAside) {
  TempDir dir;
  CopySampleWithUserFolders(dir);
  ByteBuilder ranking;
  ranking.I32(817).I32(0).I32(0).I32(5);
  for (int list = 0; list < 5; ++list)
    ranking.I32(1).I32(list == 2 ? 0 : 1).I32(0).I32(1).I32(2).I32(1).I32(100 + list).I32(1).String("ABC");
  Write(dir / "user_data/free/goal.rkg", ranking.AsString());
  std::ofstream(dir / "input.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n200 right\n260\n400 f3\n401\n";
  std::ofstream(dir / "answers") << "type goal.stg4_816\nkey enter\ntype XYZ\nkey enter\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "430", "--input", dir / "input.txt"},
                  {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  ExpectKeptAside(dir, "user_data/free/goal.rkg", ranking.AsString(), true);
  EXPECT_NE(ReadFile(dir / "user_data/free/goal.rkg").find("XYZ"), std::string::npos);
}

// A story slot holding garbage (its version word reads as newer than any):
// the world menu's save list shows the slot taken, and saving there keeps the
// garbage aside.
TEST(UserFilesE2E, StorySaveKeepsAGarbageSlotAside) {
  TempDir dir;
  CopySampleWithUserFolders(dir);
  std::string garbage;
  for (int i = 0; i < 300; ++i) garbage += static_cast<char>(0xFF - (i * 37) % 200);
  Write(dir / "user_data/story/Story01.dat", garbage);
  // New game; world menu (button 2), "Save", slot 1, "Save" (one row up).
  std::ofstream(dir / "input.txt") << "20 b1\n21\n50 b2\n51\n80 b1\n81\n100 b1\n101\n120 up\n121\n130 b1\n131\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "160", "--input", dir / "input.txt"});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  ExpectKeptAside(dir, "user_data/story/Story01.dat", garbage, true);
}

// A story save that cannot be written is told in a box (on standard error
// in a headless run) and in the report log, naming the slot's file, in the
// game's language (the sample game sets English=1); what stands in its place
// stays as it was.
const std::string kSaveFailed =
    "user_data/story/Story01.dat could not be saved.\nWhatever was saved there before is kept as it was.";
const std::string kSaveFailedJa =
    "user_data/story/Story01.dat の保存に失敗しました！\n以前に保存された内容はそのまま残っています。";

void ExpectSaveFailedTold(const TempDir& dir, const PlayerProcess& p, const std::string& text) {
  EXPECT_EQ(Count(p.Stderr(), text), 1) << p.Stderr();
  const std::string report = ReadFile(dir / "Report_Game.txt");
  EXPECT_EQ(Count(report, text.substr(0, text.find('\n'))), 1) << report;
}

// An input script's lines with every frame moved on by `by`.
std::string Shifted(const std::string& lines, int by) {
  std::istringstream in(lines);
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t end = line.find(' ');
    const std::string keys = end == std::string::npos ? "" : line.substr(end);
    out += std::to_string(std::stoi(line.substr(0, end)) + by) + keys + "\n";
  }
  return out;
}

// New game; world menu (button 2), "Save", slot 1, "Save" (one row up).
const char kSaveToSlot1[] = "20 b1\n21\n50 b2\n51\n80 b1\n81\n100 b1\n101\n120 up\n121\n130 b1\n131\n";

// The world menu's save to slot 1, where a folder stands in place of the
// slot's file, where user_data is a file, or where the file-size limit
// (ulimit -f) is smaller than the save: the old things stay byte for byte,
// and the limit is a failed write, never the signal that ends a process.
TEST(UserFilesE2E, WorldMenuSaveThatCannotBeWrittenIsTold) {
  const struct {
    const char* what;
    void (*setUp)(const TempDir& dir);
    const char* kept;                // the file that must stay as it was
    unsigned long long fileSizeMax;  // RLIMIT_FSIZE of the run; 0 for none
  } cases[] = {
      {"a folder in place of the save",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir / "user_data/story/Story01.dat");
         Write(dir / "user_data/story/Story01.dat/old", "old bytes");
       },
       "user_data/story/Story01.dat/old", 0},
      {"user_data a file",
       [](const TempDir& dir) {
         std::filesystem::remove_all(dir / "user_data");
         Write(dir / "user_data", "not a folder");
       },
       "user_data", 0},
      // A first run without a limit saves the new story; the second one's
      // save is larger than 4 KB.
      {"the file-size limit",
       [](const TempDir& dir) {
         std::ofstream(dir / "first.txt") << kSaveToSlot1;
         PlayerProcess first(dir.path(), {"--headless", "--frames", "160", "--input", dir / "first.txt"});
         ASSERT_EQ(first.Wait(), 0) << first.Stderr();
         ASSERT_GT(ReadFile(dir / "user_data/story/Story01.dat").size(), 4096u);
       },
       "user_data/story/Story01.dat", 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopySampleWithUserFolders(dir);
    c.setUp(dir);
    const std::string old = ReadFile(dir / c.kept);
    std::ofstream(dir / "input.txt") << kSaveToSlot1;
    std::vector<e2e::ResourceLimit> limits;
    if (c.fileSizeMax) limits.push_back({RLIMIT_FSIZE, c.fileSizeMax});
    PlayerProcess p(dir.path(), {"--headless", "--frames", "160", "--input", dir / "input.txt"}, {}, limits);
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    ExpectSaveFailedTold(dir, p, kSaveFailed);
    EXPECT_EQ(ReadFile(dir / c.kept), old);
    // No temporary file is left beside it.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir / "user_data/story", ec))
      EXPECT_NE(e.path().extension(), ".part") << e.path();
  }
}

// The auto save when world 1 is cleared. A first run saves the new story to
// slot 1 with auto save on; its file is then moved to slot 2 and a folder put
// in slot 1's place. The second run continues from slot 2 (the save still
// names slot 1 as its own), clears world 1 and comes back to the map: the auto
// save to slot 1 fails and says so, and the save it was continued from is
// untouched. The second run speaks Japanese.
TEST(UserFilesE2E, AutoSaveAtAClearThatCannotBeWrittenIsTold) {
  TempDir dir;
  CopySampleWithUserFolders(dir);
  std::ofstream(dir / "first.txt") << story::kStory[0].keys;
  PlayerProcess first(dir.path(), {"--headless", "--frames", std::to_string(story::kStory[0].length), "--input",
                                   dir / "first.txt"});
  ASSERT_EQ(first.Wait(), 0) << first.Stderr();
  const std::string saved = ReadFile(dir / "user_data/story/Story01.dat");
  ASSERT_FALSE(saved.empty());
  std::filesystem::rename(dir / "user_data/story/Story01.dat", dir / "user_data/story/Story02.dat");
  std::filesystem::create_directory(dir / "user_data/story/Story01.dat");
  std::string ini = ReadFile(dir / "System.ini");
  ASSERT_NE(ini.find("English=1"), std::string::npos);
  std::ofstream(dir / "System.ini") << ini.replace(ini.find("English=1"), 9, "English=0");

  // The title's "Continue" (one row down), slot 2 (one row down); then world 1
  // as the story plays it, from the map.
  constexpr int kMap = 160;
  std::ofstream(dir / "second.txt") << "20 down\n21\n40 b1\n41\n60 down\n61\n80 b1\n81\n"
                                    << Shifted(story::kStory[1].keys, kMap);
  PlayerProcess second(dir.path(), {"--headless", "--frames", std::to_string(kMap + story::kStory[1].length + 60),
                                    "--input", dir / "second.txt"});
  ASSERT_EQ(second.Wait(), 0) << second.Stderr();
  ExpectSaveFailedTold(dir, second, kSaveFailedJa);
  EXPECT_EQ(ReadFile(dir / "user_data/story/Story02.dat"), saved);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "user_data/story/Story01.dat"));
}

// The shell's files in one windowed run that asks for the renderer: a start
// dialog choice cut short is kept aside when the dialog's Start writes it; a
// window position cut short and a key configuration of the wrong size are
// said once and left alone (a headless run writes no window position, and
// the player never writes the key configuration).
TEST(UserFilesE2E, ShellFilesKeepDamagedOnesAside) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path(), "Direct3D=2\nWindowMode=1\nExit\n");
  const std::string boot("\x30\x03\0\0\x02\0\0\0\x01", 9);
  const std::string window("\x30\x03\0\0\x05\0\0\0\x10\0\0\0", 12);
  const std::string keys(50, '\x07');
  Write(dir / "user_data/Boot.dat", boot);
  Write(dir / "user_data/Window.dat", window);
  Write(dir / "user_data/KeyConfig.dat", keys);
  std::ofstream(dir / "answers") << "key enter\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "3"},
                  {"TW_LOCK_FILE=" + (dir / "lock"), "TW_DIALOG_SCRIPT=" + (dir / "answers")});
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();
  ExpectKeptAside(dir, "user_data/Boot.dat", boot, false);
  // The dialog's defaults, as with no file: Direct3D, asking again.
  EXPECT_EQ(ReadFile(dir / "user_data/Boot.dat"), std::string("\x30\x03\0\0\x02\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0", 20));
  EXPECT_EQ(ReadFile(dir / "user_data/Window.dat"), window);
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Window.dat.set-aside"));
  EXPECT_EQ(Count(ReadFile(dir / "Report_Game.txt"), "user_data/Window.dat" + kReadFailed), 1);
  EXPECT_EQ(ReadFile(dir / "user_data/KeyConfig.dat"), keys);
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/KeyConfig.dat.set-aside"));
  EXPECT_EQ(Count(ReadFile(dir / "Report_Game.txt"), "user_data/KeyConfig.dat" + kReadFailed), 1);
}

}  // namespace e2e_user_files_e2e_test
