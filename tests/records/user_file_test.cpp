// User files this version cannot read: said once, and set aside under a free
// name before anything is written in their place.
#include "records/user_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/log.h"
#include "records/option_data.h"
#include "user_file_env.h"

namespace {

using fixture::ByteBuilder;

class UserFileAside : public fixture::UserFileTest {
 protected:
  void SetUp() override {
    fixture::UserFileTest::SetUp();
    ASSERT_EQ(InitReportLog("Report_Game.txt"), 1);
  }
  void TearDown() override {
    InitReportLog("");
    fixture::UserFileTest::TearDown();
  }
  static int Lines(const std::string& what) {
    const std::string log = Read("Report_Game.txt");
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
};

constexpr const char* kPath = "user_data\\Option.dat";

TEST_F(UserFileAside, OnlyAnUnreadableFileGoesAsideUnderTheFirstFreeName) {
  cOptionData opt;
  opt.m_nVolume = 3;
  // A file this version reads is written over in place.
  ASSERT_EQ(SaveUserFile(opt, kPath), 1);
  ASSERT_EQ(SaveUserFile(opt, kPath), 1);
  EXPECT_FALSE(std::filesystem::exists("user_data/Option.dat.set-aside"));

  // Damaged, with the first name taken by an earlier one: the second name.
  const ByteBuilder damaged = ByteBuilder().I32(816).I32(4).I32(1);
  Write("user_data/Option.dat", damaged);
  Write("user_data/Option.dat.set-aside", ByteBuilder().I32(1));
  ASSERT_EQ(SaveUserFile(opt, kPath), 1);
  EXPECT_EQ(Read("user_data/Option.dat.set-aside-2"), damaged.AsString());
  EXPECT_EQ(Read("user_data/Option.dat.set-aside"), ByteBuilder().I32(1).AsString());
  EXPECT_EQ(Read("user_data/Option.dat"), fixture::FileBytes(opt));
  EXPECT_EQ(Lines("user_data\\Option.dat was kept as user_data\\Option.dat.set-aside-2"), 1);

  // Too new: aside under the third name.
  const ByteBuilder newer = ByteBuilder().I32(817).I32(0).I32(0);
  Write("user_data/Option.dat", newer);
  ASSERT_EQ(SaveUserFile(opt, kPath), 1);
  EXPECT_EQ(Read("user_data/Option.dat.set-aside-3"), newer.AsString());
}

TEST_F(UserFileAside, AnUnreadableFileIsReportedOnceAMissingOneNever) {
  cOptionData opt;
  EXPECT_EQ(LoadUserFile(opt, kPath), 0);
  EXPECT_EQ(Lines("Option.dat"), 0);
  Write("user_data/Option.dat", ByteBuilder().I32(817));
  EXPECT_EQ(LoadUserFile(opt, kPath), 0);
  EXPECT_EQ(LoadUserFile(opt, kPath), 0);
  EXPECT_EQ(Lines("user_data\\Option.dat の読み込みに失敗しました！"), 1);
  EXPECT_EQ(Lines("ソフトより上位のバージョンのファイルは使用できません。"), 1);

  // There but refusing to open (a link to itself) is not a free place either.
  std::filesystem::create_symlink("Story01.dat", "user_data/story/Story01.dat");
  host::InvalidatePathCache();
  EXPECT_EQ(LoadUserFile(opt, "user_data\\story\\Story01.dat"), 0);
  EXPECT_EQ(Lines("user_data\\story\\Story01.dat の読み込みに失敗しました！"), 1);
}

}  // namespace
