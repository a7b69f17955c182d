// Replays through the real player on the sample game: F1 in play saves the
// attempt through the file dialog, the title's replay mode loads it and plays
// it back to the same picture; a damaged replay gives the system's message
// and no playback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/image_file.h"
#include "player_process.h"

namespace e2e_replay_e2e_test {

using e2e::CopySample;
using e2e::LoadPicture;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// The replay files of the folder.
std::vector<std::string> Replays(const std::string& game) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(game + "/user_data/rpl4", ec))
    if (e.path().extension() == ".rpl4_816") out.push_back(e.path().filename().string());
  return out;
}

// Pixels that differ below the status bar.
int PlayFieldDifference(const host::DecodedImage& a, const host::DecodedImage& b) {
  int n = 0;
  for (int y = 40; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
      n += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
    }
  return n;
}

// Title: "stage file" is three rows down, "replay" four.
const char* kToStageFile = "20 down\n21\n24 down\n25\n28 down\n29\n32 b1\n33\n";
const char* kToReplay = "20 down\n21\n24 down\n25\n28 down\n29\n32 down\n33\n36 b1\n37\n";

// The hero walks right and jumps; F1 on frame 419, the run's last, saves the
// attempt under the proposed name. Played back from the title (four frames
// later: one more row to walk down), the frame that shows what the recording
// showed when F1 was pressed is its 423rd.
TEST(ReplayE2E, SavedWithF1PlaysBackToTheSamePicture) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir / "rec.txt") << kToStageFile << "200 right\n355 right b1\n375 right\n419 right f1\n420 right\n";
  std::ofstream(dir / "rec-answers") << "type w01-1.stg4_816\nkey enter\nkey enter\n";
  PlayerProcess rec(dir.path(), {"--headless", "--frames", "420", "--input", dir / "rec.txt", "--screenshot",
                                 dir / "rec.png"},
                    {"TW_DIALOG_SCRIPT=" + (dir / "rec-answers")});
  ASSERT_EQ(rec.Wait(), 0) << rec.Stderr();
  const std::vector<std::string> files = Replays(dir.path());
  ASSERT_EQ(files.size(), 1u);
  // The proposal: the stage's name without its part, then the date.
  EXPECT_EQ(files[0].rfind("w01__", 0), 0u) << files[0];

  std::ofstream(dir / "play.txt") << kToReplay;
  std::ofstream(dir / "play-answers") << "type " << files[0] << "\nkey enter\n";
  PlayerProcess play(dir.path(), {"--headless", "--frames", "423", "--input", dir / "play.txt", "--screenshot",
                                  dir / "play.png"},
                     {"TW_DIALOG_SCRIPT=" + (dir / "play-answers")});
  ASSERT_EQ(play.Wait(), 0) << play.Stderr();
  const host::DecodedImage a = LoadPicture(dir / "rec.png"), b = LoadPicture(dir / "play.png");
  ASSERT_EQ(a.width, b.width);
  EXPECT_EQ(PlayFieldDifference(a, b), 0);
}

// A replay saved with F1 in the middle of an attempt (the hero walks on
// after the save) plays its moves, and at its end starts over: the banner
// picture of its start comes back, where a replay that held still after its
// last move would never show it again. The start's banner frames are one
// still picture, 79 frames long, so a picture every 40 frames meets it.
TEST(ReplayE2E, ReplayStartsOverAtItsEnd) {
  TempDir dir;
  CopySample(dir);
  std::ofstream(dir / "rec.txt") << kToStageFile << "200 right\n300 right f1\n301 right\n355 right b1\n375 right\n";
  std::ofstream(dir / "rec-answers") << "type w01-1.stg4_816\nkey enter\ntype mid\nkey enter\n";
  PlayerProcess rec(dir.path(), {"--headless", "--frames", "420", "--input", dir / "rec.txt"},
                    {"TW_DIALOG_SCRIPT=" + (dir / "rec-answers")});
  ASSERT_EQ(rec.Wait(), 0) << rec.Stderr();
  ASSERT_EQ(Replays(dir.path()), std::vector<std::string>{"mid.rpl4_816"});

  std::ofstream(dir / "play.txt") << kToReplay;
  std::ofstream(dir / "play-answers") << "type mid.rpl4_816\nkey enter\n";
  const int banner = 100;  // in the banner of the playback's first start
  std::vector<int> frames = {banner};
  for (int f = 180; f <= 900; f += 40) frames.push_back(f);
  setenv("TW_DIALOG_SCRIPT", (dir / "play-answers").c_str(), 1);
  const auto pictures =
      e2e::PicturesAt(dir.path(), {"--input", dir / "play.txt"}, frames);
  unsetenv("TW_DIALOG_SCRIPT");
  ASSERT_EQ(pictures.size(), frames.size());
  const host::DecodedImage& start = pictures.at(banner);
  bool played = false, again = false;
  for (int f : frames) {
    if (f == banner) continue;
    const bool same = PlayFieldDifference(start, pictures.at(f)) == 0;
    if (!same && !again) played = true;
    if (same && played) again = true;
  }
  EXPECT_TRUE(played);
  EXPECT_TRUE(again);
}

// A cut replay: the system's message naming it, an orderly end, no play.
TEST(ReplayE2E, DamagedReplayNeverPlays) {
  TempDir dir;
  CopySample(dir);
  std::filesystem::create_directories(dir / "user_data/rpl4");
  std::ofstream(dir / "user_data/rpl4/cut.rpl4_816", std::ios::binary) << std::string("\x30\x03\x00\x00\x01\x02", 6);
  std::ofstream(dir / "play.txt") << kToReplay;
  std::ofstream(dir / "answers") << "type cut.rpl4_816\nkey enter\n";
  PlayerProcess p(dir.path(), {"--headless", "--frames", "200", "--input", dir / "play.txt"},
                  {"TW_DIALOG_SCRIPT=" + (dir / "answers")});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  EXPECT_NE(p.Stderr().find("cut.rpl4_816"), std::string::npos) << p.Stderr();
}

}  // namespace e2e_replay_e2e_test
