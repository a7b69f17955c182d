#include "app/file_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "app/dlg_script.h"
#include "draw/dd_services.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "app/shell_hooks.h"
#include "core/window_messages.h"
#include "dlg_test_host.h"
#include "host/message_queue.h"
#include "scratch_dir.h"

namespace app_file_dlg_test {

using apptest::TestDlgHost;

TEST(FileFilter, MatchesWithoutCaseAndByList) {
  struct {
    const char* name;
    const char* patterns;
    bool want;
  } cases[] = {
      {"a.stg4_816", "*.stg4_*;*.rpl4_*", true},
      {"A.STG4_816", "*.stg4_*;*.rpl4_*", true},
      {"b.rpl4_816", "*.stg4_*;*.rpl4_*", true},
      {"b.rpl4_815", "*.rpl4_816", false},
      {"notes.txt", "*.stg4_*;*.rpl4_*", false},
      {"x.stg4", "*.stg4_*", false},
      {"ab", "a?", true},
      {"abc", "a?", false},
      {"x", ";;x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchFileFilter(c.name, c.patterns), c.want) << c.name << " " << c.patterns;
}

TEST(FileFilter, JoinFoldsPaths) {
  struct {
    const char* base;
    const char* rel;
    const char* want;
  } cases[] = {
      {"data\\stg4\\", "a.stg4_816", "data\\stg4\\a.stg4_816"},
      {"data\\stg4", "..\\", "data"},
      {"data", "..\\..\\x", "..\\x"},
      {"", "..", ".."},
      {"user_data\\rpl4", "", "user_data\\rpl4"},
      {"user_data\\rpl4\\", ".\\new", "user_data\\rpl4\\new"},
      {"data", "\\abs\\x", "\\abs\\x"},
      {"data\\\x95\\", "x", "data\\\x95\\\\x"},  // 表: its 0x5C trail byte splits nothing
  };
  for (const auto& c : cases) EXPECT_EQ(JoinGamePath(c.base, c.rel), c.want) << c.base << " + " << c.rel;
}

class FileDialogTest : public apptest::ScratchDirTest {
 protected:
  void SetUp() override {
    apptest::ScratchDirTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("data/stg4/sub");
    fs::create_directories("data/stg4/表");  // CP932 95 5C: its second byte is a backslash
    fs::create_directories("user_data/rpl4");
    for (const char* f : {"data/stg4/a.stg4_816", "data/stg4/B.STG4_816", "data/stg4/c.rpl4_816", "data/stg4/notes.txt",
                          "data/stg4/.tw-save-1-1.part", "data/stg4/.tumblewright-1-1.part", "data/stg4/sub/d.stg4_816", "user_data/rpl4/old.rpl4_816",
                          "user_data/rpl4/older.rpl4_815", "data/stg4/表/e.stg4_表"})
      WriteText(f, "x");
    SetMesBoxRoute([](const char* text, const char*, unsigned, int* result) {
      boxes.push_back(text);
      *result = boxAnswer;
      return 1;
    });
    boxes.clear();
    boxAnswer = IDYES;
    paletteCalls.clear();
    gFileDlgPalette = [](bool open) { paletteCalls.push_back(open); };
  }
  void TearDown() override {
    SetMesBoxRoute(nullptr);
    gFileDlgPalette = DDFileDialogPalette;
    IniSetting.English = 0;
    apptest::ScratchDirTest::TearDown();
  }
  // Runs mode `mode` with the host's events; the rows seen first are kept.
  int Run(int mode, std::string& path) {
    host.onWait = [&](DLG_CLASS& d) {
      if (rows.empty()) {
        rows = static_cast<FILE_DLG_CLASS&>(d).Rows();
        title = d.Title();
        name = d.Item(kIdChooserName)->text;
        folder = d.Item(kIdChooserFolder)->text;
        filterText = d.Item(kIdChooserFilter)->text;
      }
    };
    return RunFileDialog(mode, path);
  }

  static inline std::vector<std::string> boxes;
  static inline int boxAnswer = IDYES;
  static inline std::vector<bool> paletteCalls;
  TestDlgHost host;
  std::vector<std::string> rows;
  std::string title, name, filterText, folder;
};

TEST_F(FileDialogTest, StageModeListsTheFilterAndChoosesByName) {
  std::string path = "stale";
  host.Type("b.stg4_816").Key(host::kVkReturn);
  EXPECT_EQ(Run(0, path), 1);
  EXPECT_EQ(path, "data\\stg4\\b.stg4_816");
  // Drawn as paths read here, with '/'; the chosen path keeps the game's form.
  EXPECT_EQ(folder, "data/stg4/");
  EXPECT_EQ(rows,
            (std::vector<std::string>{"../", "sub/", "\x95\x5C/", "a.stg4_816", "B.STG4_816", "c.rpl4_816"}));
  EXPECT_EQ(filterText, "StageFile ( *.stg4_*;*.rpl4_* )");
  EXPECT_EQ(std::filesystem::current_path(), m_dir);  // the current folder never moves
}

TEST_F(FileDialogTest, ListKeysAndFolders) {
  std::string path;
  // From the name box back to the list; Down selects "..\", then "sub\",
  // which Enter opens; there the second row is its file.
  host.Key(host::kVkTab, true).Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkReturn);
  host.Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkReturn);
  EXPECT_EQ(Run(0, path), 1);
  EXPECT_EQ(path, "data\\stg4\\sub\\d.stg4_816");
}

// A name whose last byte is the 0x5C of 表 is no folder: the file
// "e.stg4_表" in the folder "表" is chosen from the list, and the folder line
// keeps both 表 whole.
TEST_F(FileDialogTest, NamesEndingInA5CTrailByte) {
  std::string path;
  std::string shown;
  host.onWait = [&](DLG_CLASS& d) { shown = d.Item(kIdChooserFolder)->text; };
  host.Key(host::kVkTab, true).Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkReturn);
  host.Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkReturn);
  EXPECT_EQ(RunFileDialog(0, path), 1);
  EXPECT_EQ(path, "data\\stg4\\\x95\x5C\\e.stg4_\x95\x5C");
  EXPECT_EQ(shown, "data/stg4/\x95\x5C/");
}

TEST_F(FileDialogTest, OpenModesAcceptExistingFilesOnly) {
  std::string path;
  host.Type("missing.stg4_816").Key(host::kVkReturn).Key(host::kVkEscape).Close();
  EXPECT_EQ(Run(0, path), 0);
  EXPECT_EQ(path, "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("data/stg4/missing.stg4_816 ", 0), 0u) << boxes[0];
  EXPECT_EQ(paletteCalls, (std::vector<bool>{true, false}));
}

TEST_F(FileDialogTest, EscapeCancelsEveryMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    std::string path = mode == 2 ? "user_data\\rpl4\\new.rpl4_816" : "";
    // What follows the Escape would choose a file if the chooser stayed open.
    host.events.clear();
    host.Key(host::kVkEscape).Type("a.stg4_816").Key(host::kVkReturn);
    EXPECT_EQ(Run(mode, path), 0);
    EXPECT_EQ(path, mode == 2 ? "user_data\\rpl4\\new.rpl4_816" : "");
    EXPECT_EQ(host.events.size(), 4u);  // the Escape's key-up, the text and Enter stay unread
  }
}

TEST_F(FileDialogTest, ReplayModeStartsInItsFolder) {
  IniSetting.English = 1;
  std::string path;
  host.Key(host::kVkTab, true).Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkDown).Key(host::kVkReturn);
  EXPECT_EQ(Run(1, path), 1);
  EXPECT_EQ(title, "load replay file");
  EXPECT_EQ(rows, (std::vector<std::string>{"../", "old.rpl4_816", "older.rpl4_815"}));
  EXPECT_EQ(folder, "user_data/rpl4/");
  EXPECT_EQ(path, "user_data\\rpl4\\older.rpl4_815");
}

// What the player makes for itself among the user's files stays out of the
// list, matched in full; a user's name that only begins like one shows.
// Folders are listed whatever the filter, so each name is made a folder.
TEST_F(FileDialogTest, OnlyThePlayersOwnTemporaryNamesAreHidden) {
  for (const char* name : {".tw-notes", ".tumblewright-x", ".tw-data-12", ".tw-12-3", ".tumblewright-12-3.part",
                           ".tw-12-3.part", ".tw-save-12-3.part", ".tw-data-12-3"})
    std::filesystem::create_directory(std::string("user_data/rpl4/") + name);
  WriteText("user_data/rpl4/.tw-notes.rpl4_816", "x");
  std::string path;
  host.Key(host::kVkEscape);
  EXPECT_EQ(Run(1, path), 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"../", ".tumblewright-x/", ".tw-12-3/", ".tw-data-12/", ".tw-notes/",
                                            ".tw-notes.rpl4_816", "old.rpl4_816", "older.rpl4_815"}));
}

TEST_F(FileDialogTest, SaveModeProposesExtendsAndConfirmsOverwrites) {
  const std::string proposal = "user_data\\rpl4\\stage__2026__12_12__14_00.rpl4_816";
  {
    std::string path = proposal;
    host.Type("new").Key(host::kVkReturn);  // the proposal is selected: typing replaces it
    EXPECT_EQ(Run(2, path), 1);
    EXPECT_EQ(name, "stage__2026__12_12__14_00.rpl4_816");
    EXPECT_EQ(rows, (std::vector<std::string>{"../", "old.rpl4_816"}));
    EXPECT_EQ(path, "user_data\\rpl4\\new.rpl4_816");
    EXPECT_TRUE(boxes.empty());
  }
  {
    std::string path = proposal;
    boxAnswer = IDNO;
    host.events.clear();
    host.Type("old").Key(host::kVkReturn).Close();
    EXPECT_EQ(Run(2, path), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("user_data/rpl4/old.rpl4_816 ", 0), 0u) << boxes[0];
    EXPECT_EQ(path, proposal);  // a cancelled save keeps the proposal
  }
  {
    std::string path = proposal;
    boxAnswer = IDYES;
    host.events.clear();
    host.Type("old").Key(host::kVkReturn);
    EXPECT_EQ(Run(2, path), 1);
    EXPECT_EQ(path, "user_data\\rpl4\\old.rpl4_816");
  }
  EXPECT_EQ(paletteCalls, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(FileDialogTest, LongProposalsAreKeptWhole) {
  std::string path = "user_data\\rpl4\\" + std::string(400, 's') + ".rpl4_816";
  const std::string proposal = path;
  host.Close();
  EXPECT_EQ(Run(2, path), 0);
  EXPECT_EQ(path, proposal);
}

// The window request: the chooser answered by the dialog script, the result
// and the done flag for the requester.
TEST_F(FileDialogTest, WindowRequestReportsTheChoice) {
  ResetMainWindowState();
  static std::string started;
  started.clear();
  gFileDlgActions.startStage = [](const std::string& p) {
    started = p;
    return 1;
  };
  gShellHooks.fileDialog = ServeFileRequest;
  host.Type("a.stg4_816").Key(host::kVkReturn);
  MainWndProc(host::Message{WM_USER + 2, 0, 0});
  EXPECT_EQ(started, "data\\stg4\\a.stg4_816");
  EXPECT_EQ(nFileDlgResult.load(), 1);
  EXPECT_EQ(bFileDlgDone.load(), 1);

  bFileDlgDone = 0;
  host.events.clear();
  host.Close();
  MainWndProc(host::Message{WM_USER + 4, 0, 0});
  EXPECT_EQ(nFileDlgResult.load(), 0);
  EXPECT_EQ(bFileDlgDone.load(), 1);
  gShellHooks.fileDialog = nullptr;
  gFileDlgActions = FileDlgActions();
  ResetMainWindowState();
}

// The frame thread asks and waits in its send while the window thread runs
// the chooser, answered by the dialog script.
TEST_F(FileDialogTest, FrameThreadRequestIsServedWhileItWaits) {
  SetDlgHost(nullptr);  // the window thread's own host: no window, scripted answers
  ResetMainWindowState();
  MainQueue().BindToCurrentThread();
  MainQueue().SetHandler(MainWndProc);
  static std::string started;
  started.clear();
  gFileDlgActions.startStage = [](const std::string& p) {
    started = p;
    return 1;
  };
  gShellHooks.fileDialog = ServeFileRequest;
  std::vector<host::UiEvent> answers;
  ASSERT_TRUE(ParseDialogScript("type c.rpl4_816\nkey enter\n", answers, nullptr));
  SetDialogScript(answers);

  std::atomic<int> result{-1};
  std::thread requester([&] {
    bFileDlgDone.store(0);
    SendMainWindow(WM_USER + 2, 0, 0);
    if (WaitDoneFlag(bFileDlgDone)) result = nFileDlgResult.load();
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);  // a hang guard only
  while (result.load() < 0 && std::chrono::steady_clock::now() < end) {
    host::Message m;
    if (MainQueue().Peek(m)) MainWndProc(m);
    else MainQueue().Wait(1);
  }
  requester.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(started, "data\\stg4\\c.rpl4_816");

  SetDialogScript({});
  gShellHooks.fileDialog = nullptr;
  gFileDlgActions = FileDlgActions();
  MainQueue().Unbind();
  ResetMainWindowState();
}

}  // namespace app_file_dlg_test
