// The project's path tables, the folders made at start-up and the copy of the
// default data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/log.h"
#include "db_parts.h"
#include "records/database.h"
#include "records/project_load.h"
#include "records/system_data.h"
#include "sys_parts.h"
#include "host/message_box.h"
#include "records/project_paths.h"

namespace records_folders_test {

using namespace dbtest;
namespace fs = std::filesystem;

// Holds the message box state for one test: boxes run headless and take their answers from the
// list. The destructor resets that shared state even when a failed ASSERT leaves the test early.
struct BoxScript {
  explicit BoxScript(std::vector<host::BoxAnswer> answers) {
    host::ResetMessageBoxes();
    host::SetHeadlessMessageBoxes(true);
    host::ScriptBoxAnswers(std::move(answers));
  }
  ~BoxScript() { host::ResetMessageBoxes(); }
};

// Sorted because directory iteration has no fixed order. Only relative names are compared, so file
// contents need a check of their own.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

void MakeDefaultTree(const TempProject& p) {
  p.Write("default/System.dat", {1, 2, 3});
  p.Write("default/database/Bgm.dat", {4, 5});
  p.Write("default/stg4/a.stg4_816", {6});
  // An empty folder, which a copy that only follows files would lose.
  fs::create_directories(p.Root() + "/default/work");
}

TEST(Folders, PathTables) {
  EXPECT_STREQ(DataPathTable[35], "data\\System.dat");
  const char* db[10] = {"AnimeSet", "Anime", "Bmp_CharaExc", "SwordType", "Effect",
                        "CharaEffect", "ScrEffect", "Picture", "Sound", "Bgm"};
  // Each database takes two neighbouring entries, the data path and then the default path. Index 9
  // (Bgm) uses 33 and 34, which leads up to System.dat at 35.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::string(DataPathTable[15 + 2 * i]), std::string("data\\database\\") + db[i] + ".dat");
    EXPECT_EQ(std::string(DataPathTable[16 + 2 * i]), std::string("default\\database\\") + db[i] + ".dat");
  }
  EXPECT_STREQ(DataPathTable[47], "user_data\\Window.dat");
  EXPECT_STREQ(FileExtTable[1], "stg4");
  EXPECT_STREQ(MkDirList[0], "user_data");
  EXPECT_STREQ(MkDirList[21], "bgm");
  // The null entry ends the list; loops over MkDirList rely on it to stop.
  EXPECT_EQ(MkDirList[22], nullptr);
}

TEST(Folders, StartFoldersFollowExistingCase) {
  TempProject p;
  fs::create_directories(p.Root() + "/Data/Database");
  CreateProjectFolders();
  for (int i = 0; MkDirList[i]; ++i) {
    std::string rel = MkDirList[i];
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // Turns the listed name into the one expected on disk: data/database becomes Data/database
    // here and Data/Database on the next line. The match is at position 0, so user_data is left
    // alone.
    if (rel.rfind("data", 0) == 0) rel = "Data" + rel.substr(4);
    if (rel == "Data/database") rel = "Data/Database";
    EXPECT_TRUE(fs::is_directory(p.Root() + "/" + rel)) << rel;
  }
  // A second folder differing only in case would split the project's files on a case-sensitive
  // file system.
  EXPECT_FALSE(fs::exists(p.Root() + "/data"));
  EXPECT_FALSE(fs::exists(p.Root() + "/Data/database"));
  CreateProjectFolders();  // existing folders are no error
}

TEST(Folders, DefaultDataWithoutQuestion) {
  {
    TempProject p;
    fs::create_directories(p.Root() + "/data");
    BoxScript script({});
    EXPECT_EQ(CreateDefaultData(), 1);  // no default\ needed
    EXPECT_TRUE(host::TakeShownBoxes().empty());
  }
  {
    TempProject p;
    BoxScript script({});
    // With neither data nor default there is nothing to copy, so the call fails without asking.
    EXPECT_EQ(CreateDefaultData(), 0);
    EXPECT_TRUE(host::TakeShownBoxes().empty());
  }
}

TEST(Folders, DefaultDataCopiedOnYes) {
  TempProject p;
  MakeDefaultTree(p);
  BoxScript script({host::BoxAnswer::Yes});
  ASSERT_EQ(CreateDefaultData(), 1);
  auto boxes = host::TakeShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, "データが存在しません！デフォルトデータを作成しますか？\n");
  EXPECT_EQ(boxes[0].request.caption, "デフォルトデータ作成の確認");
  EXPECT_EQ(boxes[0].request.buttons, host::BoxButtons::YesNo);
  // The trees match by name only, which is why the bytes of one copied file are read back next.
  EXPECT_EQ(Tree(p.Root() + "/data"), Tree(p.Root() + "/default"));
  EXPECT_EQ(p.Read("data/database/Bgm.dat"), std::string("\x04\x05"));
  // Nothing is left beside the two folders, and the new folder is seen at once.
  EXPECT_EQ(Tree(p.Root()).size(), 2 * Tree(p.Root() + "/default").size() + 2);
  EXPECT_EQ(CreateDefaultData(), 1);
}

TEST(Folders, DefaultDataRefused) {
  TempProject p;
  MakeDefaultTree(p);
  BoxScript script({host::BoxAnswer::No});
  EXPECT_EQ(CreateDefaultData(), 0);
  EXPECT_FALSE(fs::exists(p.Root() + "/data"));
}

TEST(Folders, FailedCopyLeavesNoDataFolder) {
  TempProject p;
  MakeDefaultTree(p);
  // A file the copy cannot take (a named pipe), after some that it did copy.
  ASSERT_EQ(::mkfifo((p.Root() + "/default/work/pipe").c_str(), 0600), 0);
  BoxScript script({host::BoxAnswer::Yes});
  EXPECT_EQ(CreateDefaultData(), 0);
  EXPECT_FALSE(fs::exists(p.Root() + "/data"));
  // Only the default folder and its entries may remain, so a partial copy under any other name
  // fails here too.
  EXPECT_EQ(Tree(p.Root()).size(), Tree(p.Root() + "/default").size() + 1);
}

TEST(Folders, ProjectPartOfStartUp) {
  // LoadProjectData fills the global Database and SystemData. Being declared first, this object is
  // destroyed last and puts the defaults back for later tests, also after a failed ASSERT.
  struct Restore {
    ~Restore() {
      Database.SetDefaults();
      SystemData.SetDefaults();
    }
  } restore;
  BoxScript script({});
  {
    TempProject p;
    InitReportLog((p.Root() + "/Report_Game.txt").c_str());
    cLoadEnv env;
    EXPECT_EQ(LoadProjectData(env), 0);
    EXPECT_EQ(p.Read("Report_Game.txt"),
              "「data」フォルダの作成に失敗…\r\n「default」フォルダに問題がある可能性があります。\r\n");
  }
  TempProject p;
  InitReportLog((p.Root() + "/Report_Game.txt").c_str());
  auto files = DatabaseFiles();
  // All ten database files are present but System.dat is not, so the start gets past the data
  // folder and stops at the system data.
  for (int i = 0; i < 10; ++i) p.Write(DbFile(i), files[static_cast<size_t>(i)]);
  cLoadEnv env;
  EXPECT_EQ(LoadProjectData(env), 0);
  EXPECT_EQ(p.Read("Report_Game.txt"), "data/System.dat の読み込みに失敗…\r\n");
  // The start folders exist although the load failed, so they are made before System.dat is
  // needed.
  EXPECT_TRUE(fs::is_directory(p.Root() + "/bmp/hbt"));

  SysLists lists;
  lists.music = {1, 2, 0, 1};  // the database has two music rows
  lists.title = "My game";
  p.Write("data/System.dat", File(816, SysBody(816, lists)));
  ASSERT_EQ(LoadProjectData(env), 1);
  EXPECT_TRUE(env.bHasDatabase);
  EXPECT_EQ(env.nBgm, 2);
  EXPECT_TRUE(env.bKeepTestFlows);
  EXPECT_EQ(SystemData.m_strTitle, "My game");
  // Two rows allow the indices 0 and 1. The stored 2 is out of range and loads as 0.
  EXPECT_EQ(SystemData.m_vMusic[1], 0);
  EXPECT_EQ(Database.m_vAnime[1].m_strName, "run");
  InitReportLog("");
}

}  // namespace records_folders_test
