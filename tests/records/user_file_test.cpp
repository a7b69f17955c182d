// User files this version cannot read: said once, and set aside under a free
// name before anything is written in their place.
#include "records/user_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ini_setting.h"
#include "core/log.h"
#include "host/cp932.h"
#include "records/option_data.h"
#include "records/stage_file.h"
#include "user_file_env.h"

namespace records_user_file_test {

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
  EXPECT_EQ(Lines("user_data/Option.dat was kept as user_data/Option.dat.set-aside-2"), 1);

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
  EXPECT_EQ(Lines("user_data/Option.dat の読み込みに失敗しました！"), 1);
  EXPECT_EQ(Lines("ソフトより上位のバージョンのファイルは使用できません。"), 1);

  // There but refusing to open (a link to itself) is not a free place either.
  std::filesystem::create_symlink("Story01.dat", "user_data/story/Story01.dat");
  host::InvalidatePathCache();
  EXPECT_EQ(LoadUserFile(opt, "user_data\\story\\Story01.dat"), 0);
  EXPECT_EQ(Lines("user_data/story/Story01.dat の読み込みに失敗しました！"), 1);
}

// A write that cannot be made (here a folder stands where the file goes) is
// told in the report log and in a box, in the game's language, and what stood
// there stays.
TEST_F(UserFileAside, AFailedWriteIsToldAndLeavesWhatWasThere) {
  const struct {
    int english;
    const char* text;
  } cases[] = {
      {0, "user_data/Option.dat の保存に失敗しました！\n以前に保存された内容はそのまま残っています。"},
      {1, "user_data/Option.dat could not be saved.\nWhatever was saved there before is kept as it was."},
  };
  std::vector<std::string> boxes;
  SetStageErrorBoxSink([&boxes](const std::string& text) { boxes.push_back(host::Cp932ToUtf8(text)); });
  std::filesystem::create_directory("user_data/Option.dat");
  Write("user_data/Option.dat/inside", ByteBuilder().I32(5));
  for (const auto& c : cases) {
    IniSetting.English = c.english;
    boxes.clear();
    cOptionData opt;
    EXPECT_EQ(SaveUserFile(opt, kPath), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{c.text});
    const std::string firstLine = std::string(c.text).substr(0, std::string(c.text).find('\n'));
    EXPECT_EQ(Lines(firstLine), 1);
  }
  IniSetting.English = 0;
  SetStageErrorBoxSink(nullptr);
  EXPECT_TRUE(std::filesystem::is_directory("user_data/Option.dat"));
  EXPECT_EQ(Read("user_data/Option.dat/inside"), ByteBuilder().I32(5).AsString());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("user_data"), std::filesystem::directory_iterator()),
            5);  // the folders the test made and Option.dat: no temporary file left
}

}  // namespace records_user_file_test
