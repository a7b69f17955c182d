// The dialogs in headless runs, answered by dialog scripts: the start dialog,
// and the file dialog choosing a stage from the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/minimal_project.h"
#include "host/image_file.h"
#include "player_process.h"

namespace e2e_dialog_e2e_test {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

TEST(DialogE2E, StartDialogChoosesAndRemembers) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path(), "Direct3D=2\nWindowMode=1\nExit\n");
  const std::string lock = "TW_LOCK_FILE=" + (dir / "lock");

  // Nobody to ask: the stored choice holds and nothing is written.
  PlayerProcess unanswered(dir.path(), {"--headless", "--frames", "3"}, {lock});
  EXPECT_EQ(unanswered.Wait(), 0) << unanswered.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Boot.dat"));

  // Closing the dialog ends start-up, writing nothing.
  std::ofstream(dir / "close") << "close\n";
  PlayerProcess closed(dir.path(), {"--headless", "--frames", "3"}, {lock, "TW_DIALOG_SCRIPT=" + (dir / "close")});
  EXPECT_EQ(closed.Wait(), 1) << closed.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Boot.dat"));

  // DirectDraw, "do not ask again", Start.
  std::ofstream(dir / "answers") << "key right\nkey tab\nkey space\nkey enter\n";
  PlayerProcess answered(dir.path(), {"--headless", "--frames", "3"},
                         {lock, "TW_DIALOG_SCRIPT=" + (dir / "answers")});
  EXPECT_EQ(answered.Wait(), 0) << answered.Stderr();
  EXPECT_EQ(ReadFile(dir / "user_data/Boot.dat"),
            std::string("\x30\x03\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 20));

  // The next run asks nothing.
  PlayerProcess again(dir.path(), {"--headless", "--frames", "3"}, {lock});
  EXPECT_EQ(again.Wait(), 0) << again.Stderr();
}

// Title: three times down to the stage-file choice, button 1; the file dialog
// opens on data\stg4 and the script names a stage. The stage loads and the play
// scene shows it under its status bar; without an answer the dialog cancels and
// the title stays.
TEST(DialogE2E, TitleChoosesAStageFileThroughTheFileDialog) {
  for (bool answered : {true, false}) {
    TempDir dir;
    std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir.path(),
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "input.txt") << "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n";
    std::ofstream(dir / "answers") << (answered ? "type w01-1.stg4_816\nkey enter\n" : "");
    PlayerProcess p(dir.path(), {"--headless", "--frames", "100", "--input", dir / "input.txt", "--screenshot",
                                 dir / "shot.png"},
                    {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
    ASSERT_EQ(p.Wait(), 0) << p.Stderr();
    host::DecodedImage shot, bar;
    ASSERT_TRUE(host::LoadImageFile(dir / "shot.png", shot));
    ASSERT_TRUE(host::LoadImageFile(dir / "bmp/StatusWindow.bmp", bar));
    EXPECT_EQ(shot.pixels[30] == bar.pixels[30], answered);
  }
}

}  // namespace e2e_dialog_e2e_test
