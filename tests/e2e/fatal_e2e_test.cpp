// A run that ends because of an error ends in order with exit status 1: an
// image a scene cannot load, a world map naming a stage flag past the save's
// flags (the checked access reports the bad index and closes).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/cp932.h"
#include "host/image_decode.h"
#include "player_process.h"
#include "playthrough_story.h"
#include "records/world_map.h"

namespace e2e_fatal_e2e_test {

using e2e::CopySample;
using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

// The address space below which the player does not start (ulimit -v, MB).
constexpr unsigned long long kFloorMb = 112;

TEST(FatalE2E, ImageTheTitleNeedsIsMissing) {
  TempDir dir;
  CopySample(dir / "game");
  std::filesystem::remove(dir / "game/bmp/Title.bmp");
  PlayerProcess p(dir / "game", {"--headless", "--frames", "60"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
}

TEST(FatalE2E, BadIndexFromTheWorldMapEndsTheRunWithAnError) {
  TempDir dir;
  const std::string game = dir / "game";
  CopySample(game);
  {
    // Every world names stage flag 5000, past the save's 1000 flags.
    std::string path;
    ASSERT_TRUE(host::Utf8ToCp932(game + "/data/WorldMap.dat", path));
    cWorldMapData map;
    ASSERT_TRUE(map.LoadFromFile(path.c_str()));
    for (cWorldPoint& p : map.m_vPoint)
      for (cWorldEntry& e : p.m_vEntry) e.m_nStageNo = 5000;
    ASSERT_TRUE(map.SaveToFile(path.c_str()));
  }
  // Title: button 1 on "new story"; the map tests the worlds' flags.
  std::ofstream(game + "/input.txt") << "20 b1\n21\n";
  PlayerProcess p(game, {"--headless", "--frames", "200", "--input", game + "/input.txt"});
  EXPECT_EQ(p.Wait(), 1) << p.Stderr();
  EXPECT_NE(ReadFile(game + "/Report_Game.txt").find("err V[5000]"), std::string::npos);
  // Not a silent close: the report is shown in a box.
  EXPECT_NE(p.Stderr().find("err V[5000]"), std::string::npos) << p.Stderr();
}

// The story from the title to a little past its first stage entry (where
// its need is highest), under an address-space limit of `mb` MB.
struct StoryRun {
  int status;
  std::string err;
};
StoryRun RunStoryToFirstStage(const std::string& game, unsigned long long mb) {
  std::ofstream(game + "/input.txt") << story::BuildScript();
  const int frames = story::kStory[0].length + story::kStory[1].stageStart + 60;
  PlayerProcess p(game, {"--headless", "--frames", std::to_string(frames), "--input", game + "/input.txt"}, {},
                  {{RLIMIT_AS, mb << 20}});
  const int status = p.Wait();
  return {status, p.Stderr()};
}

// Too little address space (ulimit -v) for the story, from the title to its
// first stage: the run ends with the out-of-memory message and status 1,
// whatever ran out first (a thread's stack, the font configuration, a
// picture), never by a signal. The sanitizers reserve far more address space
// than these limits: there the player could not even start.
TEST(FatalE2E, TooLittleAddressSpaceEndsInWords) {
  if (e2e::PlayerHasSanitizer())
    GTEST_SKIP() << "the sanitizers need more address space than any of these limits";
  for (const unsigned long long mb : {30ull, 50ull, 100ull}) {
    SCOPED_TRACE(std::to_string(mb) + " MB");
    TempDir dir;
    const std::string game = dir / "game";
    CopySample(game);
    StoryRun p = RunStoryToFirstStage(game, mb);
    EXPECT_EQ(p.status, 1) << p.err;
    EXPECT_NE(p.err.find("メモリが不足しています！"), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find("ステージファイル"), std::string::npos) << p.err;
  }
}

// Under limits the start admits, a first stage whose pictures need far more
// than the limit leaves: a picture that gets no memory is the out-of-memory
// failure, said on standard error and in the report log, status 1; never
// black pictures in a run that ends as a success, never a silent error. The
// stage's block, item and character sheets are each as large as a picture
// may be (a solid PNG: a small file), 32 MB decoded and as much again as a
// texture, about 640 MB together.
TEST(FatalE2E, PicturesBeyondAnAdmittedAddressSpaceEndInWords) {
  if (e2e::PlayerHasSanitizer()) GTEST_SKIP() << "the sanitizers need more address space than these limits";
  constexpr int kSide = 2896;  // 2896 x 2896 <= 8 M pixels
  std::vector<uint8_t> png;
  {
    const std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0xFF3060A0u);
    ASSERT_TRUE(host::EncodePng(pixels.data(), kSide, kSide, png));
  }
  for (const unsigned long long mb : {kFloorMb, 400ull}) {
    SCOPED_TRACE(std::to_string(mb) + " MB");
    TempDir dir;
    const std::string game = dir / "game";
    CopySample(game);
    for (const std::string name : {"Block", "Item", "Character1", "Character2", "Character3", "Character4",
                                   "Character5", "Character6", "Character7", "Character8"})
      std::ofstream(game + "/bmp/" + name + ".bmp", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    StoryRun p = RunStoryToFirstStage(game, mb);
    EXPECT_EQ(p.status, 1) << p.err;
    const std::string report = ReadFile(game + "/Report_Game.txt");
    EXPECT_EQ(report.find("the address-space limit"), std::string::npos) << "refused at start:\n" << report;
    EXPECT_NE(p.err.find("メモリが不足しています！"), std::string::npos) << p.err;
    EXPECT_NE(report.find(" : out of memory"), std::string::npos) << report;
  }
}

// The story to its first stage (where its need is highest) under limits the
// start admits: a little above the 140 MB it needs, at one that leaves room
// for several of the allocator's per-thread arenas of 64 MB (which once took
// what the stage entry needed), and at 1 GB. The need grows with the work,
// never with the limit.
TEST(FatalE2E, TheStoryStartsUnderAnyAdmittedAddressSpace) {
  if (e2e::PlayerHasSanitizer()) GTEST_SKIP() << "the sanitizers need more address space than these limits";
  for (const unsigned long long mb : {160ull, 439ull, 1024ull}) {
    SCOPED_TRACE(std::to_string(mb) + " MB");
    TempDir dir;
    const std::string game = dir / "game";
    CopySample(game);
    StoryRun p = RunStoryToFirstStage(game, mb);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(ReadFile(game + "/Report_Game.txt").find("out of memory"), std::string::npos);
  }
}

}  // namespace e2e_fatal_e2e_test
