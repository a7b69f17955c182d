// The start dialog in headless runs, answered by a dialog script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

constexpr int kTimeoutMs = 30000;

TEST(DialogE2E, StartDialogChoosesAndRemembers) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path(), "Direct3D=2\nWindowMode=1\nExit\n");
  const std::string lock = "TW_LOCK_FILE=" + (dir / "lock");

  // Nobody to ask: the stored choice holds and nothing is written.
  PlayerProcess unanswered(dir.path(), {"--headless", "--frames", "3"}, {lock});
  EXPECT_EQ(unanswered.Wait(kTimeoutMs), 0) << unanswered.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Boot.dat"));

  // Closing the dialog ends start-up, writing nothing.
  std::ofstream(dir / "close") << "close\n";
  PlayerProcess closed(dir.path(), {"--headless", "--frames", "3"}, {lock, "TW_DIALOG_SCRIPT=" + (dir / "close")});
  EXPECT_EQ(closed.Wait(kTimeoutMs), 1) << closed.Stderr();
  EXPECT_FALSE(std::filesystem::exists(dir / "user_data/Boot.dat"));

  // DirectDraw, "do not ask again", Start.
  std::ofstream(dir / "answers") << "key right\nkey tab\nkey space\nkey enter\n";
  PlayerProcess answered(dir.path(), {"--headless", "--frames", "3"},
                         {lock, "TW_DIALOG_SCRIPT=" + (dir / "answers")});
  EXPECT_EQ(answered.Wait(kTimeoutMs), 0) << answered.Stderr();
  EXPECT_EQ(ReadFile(dir / "user_data/Boot.dat"),
            std::string("\x30\x03\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 20));

  // The next run asks nothing.
  PlayerProcess again(dir.path(), {"--headless", "--frames", "3"}, {lock});
  EXPECT_EQ(again.Wait(kTimeoutMs), 0) << again.Stderr();
}

}  // namespace
