#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/game_path.h"

namespace host_game_path_test {

namespace fs = std::filesystem;

// A temporary folder tree that is also the current folder during the test.
class GamePath : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw_path_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(root_);
    host::InvalidatePathCache();
    fs::create_directories("Data/stg4");
    Touch("Data/System.dat");
    Touch("Data/stg4/a.stg4_816");
    Touch("Option.dat");
    Touch("OPTION.dat");
    fs::create_directories("\xE8\xA1\xA8\xE7\xA4\xBA");  // 表示
    Touch("\xE8\xA1\xA8\xE7\xA4\xBA/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt");  // 表示/ソフト.txt
    Touch("a\xC2\xA5" "b.txt");  // a¥b.txt: CP932 would make the yen a backslash
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
    host::InvalidatePathCache();
  }
  static void Touch(const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr) << p;
    std::fclose(f);
  }
  std::string root_;
  fs::path old_;
};

// 表示 is 95 5C 8E A6 and ソフト is 83 5C 83 74 83 67: both hold a 0x5C trail byte.
const char kHyouji[] = "\x95\x5C\x8E\xA6";
const char kSofuto[] = "\x83\x5C\x83\x74\x83\x67";

TEST_F(GamePath, ResolvesComponentsCaseInsensitively) {
  std::string sjisFile = std::string(kHyouji) + "\\" + kSofuto + ".TXT";
  struct Case { std::string game, host; } cases[] = {
      {"Data\\System.dat", "Data/System.dat"},
      {"data\\system.DAT", "Data/System.dat"},
      {"DATA/stg4\\A.STG4_816", "Data/stg4/a.stg4_816"},
      {"data\\\\stg4\\", "Data/stg4"},
      {".\\data\\.\\stg4\\..\\System.dat", "Data/System.dat"},
      {"Option.dat", "Option.dat"},   // the exact name first
      {"option.dat", "OPTION.dat"},   // else the first in byte order
      {"option.DAT", "OPTION.dat"},
      {"data\\new.dat", "Data/new.dat"},  // a new final component keeps its name
      {"data\\\x90\x56\x8B\x4B.dat", "Data/\xE6\x96\xB0\xE8\xA6\x8F.dat"},  // 新規
      {sjisFile, "\xE8\xA1\xA8\xE7\xA4\xBA/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.txt"},
      {"a\\b.txt", "a/b.txt"},  // never the yen-sign name
      {".", "."},
      {"data\\..", "."},
      {"C:\\Data\\System.dat", ""},
      {"c:x", ""},
      {"", ""},
      {"a\x80" "b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::ResolvePath(c.game), c.host) << c.game;
}

TEST_F(GamePath, AbsoluteAndClimbingPaths) {
  std::string name = fs::path(root_).filename().string();
  EXPECT_EQ(host::ResolvePath("..\\" + name + "\\data\\system.dat"), "../" + name + "/Data/System.dat");
  std::string abs = root_ + "/data/SYSTEM.DAT";
  for (char& c : abs) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(host::ResolvePath(abs), root_ + "/Data/System.dat");
  EXPECT_EQ(host::ResolvePath("\\..\\.."), "/");
}

TEST_F(GamePath, ExistenceFollowsTheDisk) {
  // An old folder: its listing is trusted until the modification time moves.
  fs::last_write_time("Data", fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_TRUE(host::GamePathExists("data\\SYSTEM.dat"));
  EXPECT_TRUE(host::GamePathExists("data"));  // folders count too
  EXPECT_TRUE(host::GameFolderExists("DATA\\stg4"));
  EXPECT_FALSE(host::GameFolderExists("data\\system.dat"));
  EXPECT_FALSE(host::GamePathExists("data\\late.txt"));
  EXPECT_FALSE(host::GamePathExists("nothere\\system.dat"));

  // Made behind the cache's back: the folder's change is noticed.
  Touch("Data/LATE.txt");
  EXPECT_TRUE(host::GamePathExists("data\\late.txt"));
  EXPECT_EQ(host::ResolvePath("data\\late.txt"), "Data/LATE.txt");
  fs::remove("Data/LATE.txt");
  EXPECT_FALSE(host::GamePathExists("data\\late.txt"));
  EXPECT_EQ(host::ResolvePath("data\\late.txt"), "Data/late.txt");
}

TEST_F(GamePath, CreatesFoldersAndListsGameNames) {
  EXPECT_TRUE(host::CreateGameFolder("data\\Rpl4"));
  EXPECT_TRUE(fs::is_directory("Data/Rpl4"));
  EXPECT_FALSE(host::CreateGameFolder("DATA\\rpl4"));  // exists already
  EXPECT_FALSE(host::CreateGameFolder("no\\such\\parent"));
  EXPECT_TRUE(host::GameFolderExists("data\\rpl4"));

  std::vector<std::string> names = host::ListGameFolder(".");
  std::vector<std::string> expected = {"Data", "OPTION.dat", "Option.dat", kHyouji};
  EXPECT_EQ(names, expected);  // byte order of CP932, no yen-sign name
  EXPECT_TRUE(host::ListGameFolder("data\\system.dat").empty());
}

TEST_F(GamePath, InvalidationAndThreads) {
  EXPECT_EQ(host::ResolvePath("data\\x.dat"), "Data/x.dat");
  Touch("Data/X.dat");
  host::InvalidatePathCache("Data/X.dat");
  EXPECT_EQ(host::ResolvePath("data\\x.dat"), "Data/X.dat");

  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &bad] {
      for (int i = 0; i < 200; ++i) {
        if (host::ResolvePath("data\\system.dat") != "Data/System.dat") ++bad[t];
        if (i % 50 == 0) host::InvalidatePathCache();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);
}

}  // namespace host_game_path_test
