/*
 * Checks the path helpers on CP932 names with backslashes, where the byte 5C can be a separator or
 * the second half of a character. The first tests work on strings alone. The PathFiles tests run
 * inside a temporary folder made the current directory, so that game paths, whose case may differ
 * from the disk, can be matched with real files. Path lookups are cached by the host layer, so the
 * fixture drops that cache after removing the folder.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/path.h"
#include "host/game_path.h"

namespace core_path_test {

namespace fs = std::filesystem;

// Only a walk from the start of the string tells the two uses of 5C apart: in the bytes 83 81 5C
// it pairs 83 with 81 and leaves 5C as the separator, while a look at the byte just before would
// pair 81 with 5C.
TEST(Path, StripDir) {
  struct Case { std::string in, out; } cases[] = {
      {"data\\stg4\\stage.stg4_816", "stage.stg4_816"},
      {"stage.stg4_816", "stage.stg4_816"},
      {"dir\\\x95\x5C\\\x95\x5C.txt", "\x95\x5C.txt"},         // 表 is 95 5C
      {"\x95\x5C\x83\x5C.txt", "\x95\x5C\x83\x5C.txt"},         // 表ソ: no separator at all
      {"ab\\\x83\x81\\x", "x"},  // メ is 83 81: 81 looks like a lead byte before the real separator
      {"\\x", "x"},
      {"dir\\", ""},
      {"a/b", "a/b"},  // only the backslash separates here
  };
  for (const auto& c : cases) {
    std::string p = c.in;
    PathStripDir(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

// What a person reads: '/' between folders, the 0x5C second byte of a
// character left as it is.
TEST(Path, ForDisplay) {
  struct Case { std::string in, out; } cases[] = {
      {"data\\stg4\\stage.stg4_816", "data/stg4/stage.stg4_816"},
      {"..\\", "../"},
      {"\\home\\x", "/home/x"},
      {"dir\\\x95\x5C\\\x95\x5C.txt", "dir/\x95\x5C/\x95\x5C.txt"},  // 表 is 95 5C
      {"\x95\x5C\x83\x5C", "\x95\x5C\x83\x5C"},                     // 表ソ
      {"ab\\\x83\x81\\x", "ab/\x83\x81/x"},  // メ is 83 81: 81 looks like a lead byte before the real separator
      {"a/b", "a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathForDisplay(c.in), c.out) << c.in;
}

TEST(Path, Extensions) {
  // The last dot of the whole string counts, even one in a folder name, so "data\\a.b\\stage" is
  // cut after "data\\a". A null extension drops the dot too. Without a dot the result is 0, yet
  // dst still receives a copy of the source.
  struct Change { std::string src; const char* ext; std::string dst; int r; } changes[] = {
      {"stage.stg4_816", "rpl4_816", "stage.rpl4_816", 1},
      {"stage.stg4_816", nullptr, "stage", 1},
      {"data\\a.b\\stage", "stg4", "data\\a.stg4", 1},
      {"noext", "stg4", "noext", 0},
      {"x.", "a_very_long_extension_that_exceeds_thirty_two_bytes", "x.a_very_long_extension_that_exceeds_thirty_two_bytes", 1},
  };
  for (const auto& c : changes) {
    std::string dst = "junk";
    EXPECT_EQ(PathChangeExt(dst, c.src, c.ext), c.r) << c.src;
    EXPECT_EQ(dst, c.dst) << c.src;
  }
  // A trailing dot is an extension of length zero and succeeds; without a dot the call returns 0
  // and leaves the output as it was.
  struct Get { std::string path; int r; std::string ext; } gets[] = {
      {"stage.stg4_816", 1, "stg4_816"}, {"x.", 1, ""}, {"noext", 0, "untouched"},
      {"a.b\\c", 1, "b\\c"},
  };
  for (const auto& g : gets) {
    std::string ext = "untouched";
    EXPECT_EQ(PathGetExt(ext, g.path), g.r) << g.path;
    EXPECT_EQ(ext, g.ext) << g.path;
  }
  std::string p = "a.b.c";
  EXPECT_EQ(PathStripExt(p), 1);
  EXPECT_EQ(p, "a.b");
  p = "abc";
  EXPECT_EQ(PathStripExtStr(p), 0);
  EXPECT_EQ(p, "abc");

  std::string dst;
  // The number goes in front of the last dot, so the copy keeps its extension; a name without a
  // dot is refused with 0.
  EXPECT_EQ(PathNumbered(dst, "user_data\\rpl4\\x.rpl4_816", 2), 1);
  EXPECT_EQ(dst, "user_data\\rpl4\\x (2).rpl4_816");
  std::string longExt = "x." + std::string(100, 'e');
  EXPECT_EQ(PathNumbered(dst, longExt, 12), 1);
  EXPECT_EQ(dst, "x (12)." + std::string(100, 'e'));
  EXPECT_EQ(PathNumbered(dst, "noext", 1), 0);
}

class PathFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tw_apath_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directories("data/stg4");
  }
  void TearDown() override {
    // Leave the folder before deleting it, so the process is not left in a directory that no
    // longer exists.
    fs::current_path(old_);
    fs::remove_all(root_);
    // Each test uses the same relative names, such as data/stg4, so lookups remembered from the
    // deleted folder could mislead the next one.
    host::InvalidatePathCache();
  }
  // ASSERT_NE needs a function returning void, and its failure ends this helper but not the test
  // that called it.
  static void Touch(const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr) << p;
    std::fclose(f);
  }
  std::string root_;
  fs::path old_;
};

TEST_F(PathFiles, FindVersionFile) {
  std::string dst = "untouched";
  EXPECT_EQ(FindVersionFile(dst, "data\\stg4\\a.stg4_816", "stg4"), 0);
  EXPECT_EQ(dst, "untouched");

  Touch("data/stg4/a.stg4_000");
  // The digits in the argument need not match: asking with 816 finds 000 when that is the only one
  // there.
  EXPECT_EQ(FindVersionFileStr(dst, "data\\stg4\\a.stg4_816", "stg4"), 1);
  EXPECT_EQ(dst, "data\\stg4\\a.stg4_000");

  Touch("data/stg4/a.stg4_700");
  Touch("data/stg4/A.STG4_816");  // found through the case-insensitive match
  Touch("data/stg4/b.stg4_999");
  fs::create_directories("data/stg4/a.stg4_81");  // not three digits
  EXPECT_EQ(FindVersionFile(dst, "data\\stg4\\a.stg4_816", "stg4"), 1);
  // The result keeps the caller's spelling although the file on disk is A.STG4_816, so it has to
  // be opened through the case-insensitive lookup. The 999 file does not count, as its base is b.
  EXPECT_EQ(dst, "data\\stg4\\a.stg4_816");
  EXPECT_EQ(PathExists(dst), 1);

  // A base near the old 260-byte limit still gets its "_ddd".
  std::string longDir(200, 'd'), longName(60, 'n');
  fs::create_directories("data/" + longDir);
  Touch("data/" + longDir + "/" + longName + ".stg4_123");
  // The argument's own extension, ".x", is dropped; the third argument decides which one is
  // searched for.
  EXPECT_EQ(FindVersionFile(dst, "data\\" + longDir + "\\" + longName + ".x", "stg4"), 1);
  EXPECT_EQ(dst, "data\\" + longDir + "\\" + longName + ".stg4_123");

  // A name without a dot is used as it is; a folder counts as well.
  fs::create_directories("data/v_042");
  EXPECT_EQ(FindVersionFile(dst, "DATA\\v", "stg4"), 1);
  EXPECT_EQ(dst, "DATA\\v_042");
}

TEST_F(PathFiles, FullAndRelative) {
  std::string rootGame = root_;
  for (char& c : rootGame) {
    if (c == '/') c = '\\';
  }
  std::string p = "data\\x.txt";
  EXPECT_EQ(PathToRelative(p), 1);
  EXPECT_EQ(p, "data\\x.txt");
  EXPECT_EQ(PathToFull(p), 1);
  EXPECT_EQ(p, rootGame + "\\data\\x.txt");
  EXPECT_EQ(PathToFull(p), 1);  // already full
  EXPECT_EQ(PathToRelativeStr(p), 1);
  // The round trip does not restore the first spelling: "data\\x.txt" went in, but a full path
  // inside the project comes back with a leading ".\\".
  EXPECT_EQ(p, ".\\data\\x.txt");

  p = ".\\data\\..\\Report_Game.txt";
  // "data\\.." cancels out, and no such file was created here, so the conversion does not depend
  // on the file existing.
  EXPECT_EQ(PathToFull(p), 1);
  EXPECT_EQ(p, rootGame + "\\Report_Game.txt");

  // Outside the project: climbs, and the resolver accepts the result.
  std::string name = fs::path(root_).filename().string();
  fs::create_directories(root_ + "_side/sub");
  Touch(root_ + "_side/sub/f.txt");
  // This sibling folder's name starts with the root's full name, so a plain prefix comparison
  // would take it as inside; whole folder names have to be compared.
  p = rootGame + "_side\\sub\\f.txt";
  EXPECT_EQ(PathToRelative(p), 1);
  EXPECT_EQ(p, "..\\" + name + "_side\\sub\\f.txt");
  EXPECT_EQ(PathExists(p), 1);
  // The sibling lies outside root_, so TearDown would not remove it.
  fs::remove_all(root_ + "_side");

  p = "C:\\game\\x.txt";
  EXPECT_EQ(PathToRelative(p), 0);  // another drive
  EXPECT_EQ(p, "C:\\game\\x.txt");
  // A drive letter alone makes a path not relative, even with no separator after the colon.
  EXPECT_EQ(PathIsRelative("C:x"), 0);
  EXPECT_EQ(PathIsRelative("/x"), 0);
  EXPECT_EQ(PathIsRelative("x\\y"), 1);
}

TEST_F(PathFiles, FoldersAndExistence) {
  EXPECT_EQ(PathIsFolder("DATA\\STG4"), 1);
  EXPECT_EQ(PathExists("data\\stg4"), 1);
  EXPECT_EQ(PathCreateFolder("user_data"), 1);
  // The result is 1 only when a folder was made; one that differs just in case counts as already
  // there.
  EXPECT_EQ(PathCreateFolder("USER_DATA"), 0);
  EXPECT_EQ(PathCreateFolder("user_data\\Rpl4"), 1);
  // The new folder keeps the case it was asked for.
  EXPECT_TRUE(fs::is_directory("user_data/Rpl4"));
  Touch("user_data/Rpl4/x.rpl4_816");
  EXPECT_EQ(PathExists("user_data\\rpl4\\X.RPL4_816"), 1);
  EXPECT_EQ(PathIsFolder("user_data\\rpl4\\x.rpl4_816"), 0);
  EXPECT_EQ(PathExists("user_data\\rpl4\\y"), 0);
}

}  // namespace core_path_test
