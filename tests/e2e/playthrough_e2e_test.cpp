// The sample game played through its story with one input script, headless:
// from the title, a new story saved to slot 1 with auto save on, every world
// on the map in turn, into the golem's castle, where the hero's blade brings
// the golem down; its fall shows the ending and clears the last world, and
// the story goes back to the map for its next lap. The story's save file is
// then read with the player's own records, and the first frame of play of
// every stage, the fight, the ending and the map after it are kept as
// pictures. The script itself is in playthrough_story.h.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp932.h"
#include "host/image_file.h"
#include "player_process.h"
#include "playthrough_story.h"
#include "records/save_data.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace e2e_playthrough_e2e_test {

using e2e::Pixel;
using e2e::LoadPicture;
using e2e::PlayerProcess;
using e2e::TempDir;
using story::BuildScript;
using story::Segment;
using story::kStory;
using story::StoryLength;

int GolemPixels(const host::DecodedImage& img) {
  int n = 0;
  for (int y = 24; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += Pixel(img, x, y) == 0x875631u;  // its stone body
  return n;
}

bool ShowsHero(const host::DecodedImage& img) {
  for (int y = 24; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (Pixel(img, x, y) == 0xD83131u) return true;  // the red cap
  return false;
}

// The story slot, read as the player reads it: the project's rules and
// world map first (a map cell off the map would be put back to the start).
bool ReadStory(const std::string& game, cSaveData& save) {
  std::string sys, map, slot;
  if (!host::Utf8ToCp932(game + "/data/System.dat", sys) || !host::Utf8ToCp932(game + "/data/WorldMap.dat", map) ||
      !host::Utf8ToCp932(game + "/user_data/story/Story01.dat", slot))
    return false;
  cSystemData data;
  if (!data.LoadFromFile(sys.c_str()) || !WorldMapData.LoadFromFile(map.c_str())) return false;
  FillSaveRules(SaveRules, data);
  const bool ok = save.LoadFromFile(slot.c_str()) != 0;
  SaveRules = cSaveRules{};
  WorldMapData.SetDefaults();
  return ok;
}

TEST(PlaythroughE2E, TheStoryFromTheTitleThroughEveryWorld) {
  TempDir dir;
  const std::string script = dir / "story.txt";
  std::ofstream(script) << BuildScript();

  // The whole story in one run, with a picture of each stage's first frame
  // of play, the fight and the ending taken as they are shown.
  struct Moment {
    std::string name;
    int frames;
  };
  std::vector<Moment> moments;
  int base = 0;
  for (const Segment& s : kStory) {
    if (s.stageStart >= 0) moments.push_back({s.stage, base + s.stageStart});
    base += s.length;
  }
  // In the middle of the fight, the golem beside the hero.
  const int castle = StoryLength() - kStory[std::size(kStory) - 1].length - kStory[std::size(kStory) - 2].length;
  moments.push_back({"w03-1-fight", castle + 700});
  // After its fall, during its farewell, the ending over the castle.
  moments.push_back({"w03-1-ending", castle + 900});
  moments.push_back({"story", StoryLength()});
  // Two clear screens, each a while after its clear: the mill's, after the
  // lever's word, and the castle's, after the farewell.
  const int mill = [] {
    int base = 0;
    for (const Segment& s : kStory) {
      if (s.stage && std::string(s.stage) == "w04-1") return base;
      base += s.length;
    }
    return -1;
  }();
  ASSERT_GE(mill, 0);
  const std::pair<const char*, int> clears[] = {{"w04-1-clear", mill + 1600},
                                                {"w03-1-clear", castle + kStory[std::size(kStory) - 2].length}};
  const std::string game = dir / "story";
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", game, std::filesystem::copy_options::recursive);
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(StoryLength()), "--input", script};
  for (const Moment& r : moments) {
    args.insert(args.end(), {"--screenshot-at", std::to_string(r.frames), dir / (r.name + ".png")});
  }
  for (const auto& [name, frame] : clears)
    args.insert(args.end(), {"--screenshot-at", std::to_string(frame), dir / (std::string(name) + ".png")});
  PlayerProcess p(game, args);
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();

  // Every stage's start shows the play field (the status bar, the hero), and
  // each its own: no two pictures are nearly alike (three stages share the
  // meadow backdrop, so few pixels differ there). They are kept in
  // <build>/playthrough for a person to look at.
  const host::DecodedImage bar = LoadPicture(dir / "story/bmp/StatusWindow.bmp");
  const std::string keep = std::string(TW_BUILD_DIR) + "/playthrough";
  std::filesystem::create_directories(keep);
  std::vector<host::DecodedImage> shots;
  // The last two are the ending and the end of the story.
  for (size_t i = 0; i + 2 < moments.size(); ++i) {
    const std::string png = dir / (moments[i].name + ".png");
    shots.push_back(LoadPicture(png));
    const host::DecodedImage& shot = shots.back();
    ASSERT_EQ(shot.width, 640) << moments[i].name;
    ASSERT_EQ(shot.height, 480) << moments[i].name;
    for (int x : {1, 30, 639}) EXPECT_EQ(Pixel(shot, x, 1), Pixel(bar, x, 1)) << moments[i].name;
    EXPECT_TRUE(ShowsHero(shot)) << moments[i].name;
    std::filesystem::copy_file(png, keep + "/" + moments[i].name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  for (size_t a = 0; a < shots.size(); ++a)
    for (size_t b = a + 1; b < shots.size(); ++b) {
      int differ = 0;
      for (int y = 24; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) differ += Pixel(shots[a], x, y) != Pixel(shots[b], x, y);
      EXPECT_GT(differ, 500) << moments[a].name << " and " << moments[b].name;
    }

  // The golem stands beside the hero in the fight. After its fall the
  // ending picture covers the middle of the castle (a box of 384 x 200), and
  // the story ends on the world map, without the play field's status bar.
  EXPECT_GT(GolemPixels(shots.back()), 1000);
  const host::DecodedImage ending = LoadPicture(dir / "w03-1-ending.png");
  int covered = 0;
  for (int y = 150; y < 330; y += 2)
    for (int x = 140; x < 500; x += 2) covered += Pixel(ending, x, y) != Pixel(shots.back(), x, y);
  EXPECT_GT(covered, 12000);
  // Each word and picture goes with its moment: the clear screens show
  // neither the lever's word (a dark window 96 pixels from the top), nor the
  // ending picture (its white frame), nor the fallen golem.
  const host::DecodedImage millClear = LoadPicture(dir / "w04-1-clear.png"), castleClear = LoadPicture(dir / "w03-1-clear.png");
  auto dark = [](const host::DecodedImage& img) {
    int n = 0;
    for (int y = 89; y < 104; ++y)
      for (int x = 152; x < 488; ++x) {
        const uint32_t p = Pixel(img, x, y);
        n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
      }
    return n;
  };
  EXPECT_LT(dark(millClear), 100) << "a word left over the mill's clear screen";
  auto frameTop = [](const host::DecodedImage& img) {
    int n = 0;
    for (int x = 128; x < 512; ++x) {
      const uint32_t p = Pixel(img, x, 140);
      n += ((p >> 16) & 0xFF) >= 0xF0 && ((p >> 8) & 0xFF) >= 0xF0 && (p & 0xFF) >= 0xF0;
    }
    return n;
  };
  EXPECT_GT(frameTop(ending), 300);
  EXPECT_LT(frameTop(castleClear), 100) << "the ending picture left over the castle's clear screen";
  EXPECT_EQ(GolemPixels(ending), 0) << "the fallen golem stands through its farewell";
  EXPECT_EQ(GolemPixels(castleClear), 0);
  const host::DecodedImage after = LoadPicture(dir / "story.png");
  EXPECT_EQ(GolemPixels(after), 0);
  EXPECT_NE(Pixel(after, 1, 1), Pixel(bar, 1, 1));
  for (const char* name : {"w03-1-ending", "story"})
    std::filesystem::copy_file(dir / (std::string(name) + ".png"),
                               keep + "/" + (std::string(name) == "story" ? "map-after" : name) + ".png",
                               std::filesystem::copy_options::overwrite_existing);

  // Auto save wrote the story on every return to the map, the last after
  // the ending: the castle's clear started the next lap, which clears the
  // worlds' flags again (flag 0 is always set) and puts the cursor back on
  // the map's start. Three lives in hand before the castle, none lost there,
  // and three more for the results, one per extra-life step. The stage score
  // is the castle's: the golem's 5000 and the 5000 its fall gives. The
  // story's results keep every world's best and their total.
  cSaveData save;
  ASSERT_TRUE(ReadStory(dir / "story", save));
  EXPECT_EQ(save.m_nLap, 1);
  EXPECT_EQ(save.m_vStageFlags.At(0), 1);
  for (int world = 1; world <= 5; ++world) EXPECT_EQ(save.m_vStageFlags.At(world), 0) << world;
  EXPECT_EQ(save.m_nLife, 6);
  EXPECT_EQ(save.m_nScore, 10000);
  ASSERT_EQ(save.m_vScores.size(), 4u);
  // The meadow: the twelve coins on the ground (10 each) and a slime (100);
  // the hills: the blade on the landing past the ice hands over a coin.
  const std::pair<const char*, int> results[] = {{"w01.", 220}, {"w02.", 10}, {"w04.", 10}, {"w03.", 10000}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(save.m_vScores.At(i).m_strBase, results[i].first);
    EXPECT_EQ(save.m_vScores.At(i).m_nBest, results[i].second) << results[i].first;
  }
  EXPECT_EQ(save.m_nResultTotal, 10240);
  EXPECT_EQ(save.m_nMapX, 11);
  EXPECT_EQ(save.m_nMapY, 14);
}

// The script moved as a person's timing would move it keeps every key
// change within the jitter of its frame and in its order, and without
// jitter it is the story itself.
TEST(PlaythroughE2E, JitteredScriptKeepsItsOrder) {
  std::vector<int> plain;
  for (const auto& [frame, keys] : story::StoryLines())
    if (frame >= 0) plain.push_back(frame);
  auto frames = [](const std::string& script) {
    std::vector<int> v;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') v.push_back(std::stoi(line));
    return v;
  };
  EXPECT_EQ(frames(BuildScript()), plain);
  for (uint32_t seed : {1u, 2u, 77u}) {
    const std::vector<int> moved = frames(BuildScript(3, seed));
    ASSERT_EQ(moved.size(), plain.size());
    int changed = 0;
    for (size_t i = 0; i < moved.size(); ++i) {
      if (i > 0) {
        EXPECT_GT(moved[i], moved[i - 1]) << seed << " line " << i;
      }
      // A change pushed past the one before it may end up further than the
      // jitter, but never before its own frame minus the jitter.
      EXPECT_GE(moved[i], plain[i] - 3) << seed << " line " << i;
      changed += moved[i] != plain[i];
    }
    EXPECT_GT(changed, static_cast<int>(plain.size()) / 2) << seed;
    EXPECT_NE(BuildScript(3, seed), BuildScript(3, seed + 1000));
  }
}

// The benchmark's writer of the story script: a help request or an option
// it does not know is never taken as the file to write.
TEST(StoryScript, CommandLine) {
  const std::string tool = std::string(TW_BUILD_DIR) + "/story_script";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "story_script not built";
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usageOut, usageErr;  // the usage on standard output, on standard error
    const char* written;      // the file the story goes to, or null
  } cases[] = {
      {{"--help"}, 0, true, false, nullptr},
      {{"-h"}, 0, true, false, nullptr},
      {{"--bogus"}, 2, false, true, nullptr},
      {{"-o", "story.txt"}, 2, false, true, nullptr},
      {{}, 2, false, true, nullptr},
      {{"story.txt", "3"}, 2, false, true, nullptr},
      {{"story.txt", "x", "1"}, 2, false, true, nullptr},
      {{"story.txt"}, 0, false, false, "story.txt"},
      {{"story.txt", "3", "7"}, 0, false, false, "story.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string command = "cd '" + dir.path() + "' && '" + tool + "'";
    std::string name;
    for (const std::string& a : c.args) {
      command += " '" + a + "'";
      name += " " + a;
    }
    SCOPED_TRACE(name);
    const int rc = std::system((command + " >out 2>err").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), c.status);
    const std::string out = e2e::ReadFile(dir / "out"), err = e2e::ReadFile(dir / "err");
    EXPECT_EQ(out.find("usage: story_script") != std::string::npos, c.usageOut) << out;
    EXPECT_EQ(err.find("usage: story_script") != std::string::npos, c.usageErr) << err;
    // Nothing but the two captures is left, besides the story when one was asked for.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"err", "out"};
    if (c.written) {
      want.push_back(c.written);
      EXPECT_EQ(out, std::to_string(StoryLength()) + "\n");
      const uint32_t seed = c.args.size() == 3 ? 7 : 1;
      EXPECT_EQ(e2e::ReadFile(dir / c.written), BuildScript(c.args.size() == 3 ? 3 : 0, seed));
    }
    EXPECT_EQ(left, want);
  }
}

// The colours of a picture's play field, counted on a grid: alike for two
// pictures of the same place however the view has scrolled.
std::map<uint32_t, int> Colours(const host::DecodedImage& img) {
  std::map<uint32_t, int> n;
  for (int y = 24; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) ++n[Pixel(img, x, y)];
  return n;
}

// The share of grid points whose colours the two counts do not share.
double ColourDistance(const std::map<uint32_t, int>& a, const std::map<uint32_t, int>& b) {
  int differ = 0, all = 0;
  for (const auto& [c, k] : a) {
    all += k;
    auto it = b.find(c);
    differ += std::abs(k - (it == b.end() ? 0 : it->second));
  }
  for (const auto& [c, k] : b)
    if (!a.count(c)) differ += k;
  return all ? differ / (2.0 * all) : 1;
}

// The story played with a person's timing: every key change moved at random
// by up to a few frames either way. A run reaches the ending when the castle
// is cleared (the save is then in its second lap). Whole stories are costly,
// so this runs only on demand:
//   TW_STORY_JITTER=RUNS[:FRAMES[:FIRST_SEED]] (FRAMES 3, FIRST_SEED 1 unless
//   given), best in a release build. It prints each run's outcome, and for a
//   run that missed the ending the first stage that was not in play at its
//   time (a second into it, the picture's colours far from those of the
//   story played on time): the stage before it, or the map, kept the hero.
//   Each run's pictures (every stage a second into its play, every
//   segment's last frame) are kept in <build>/jitter/seed-N, the story on
//   time in <build>/jitter/seed-0.
TEST(PlaythroughE2E, JitteredStoriesReachTheEnding) {
  const char* want = std::getenv("TW_STORY_JITTER");
  if (!want || !*want) GTEST_SKIP() << "on demand: TW_STORY_JITTER=RUNS[:FRAMES[:FIRST_SEED]]";
  int runs = 0, jitter = 3, first = 1;
  std::sscanf(want, "%d:%d:%d", &runs, &jitter, &first);
  ASSERT_GT(runs, 0) << want;

  struct Run {
    uint32_t seed;
    int jitter;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<PlayerProcess> player;
  };
  struct Shot {
    std::string name;
    int frame;
    bool play;  // a stage's play shows there
  };
  std::vector<Shot> shots;
  int base = 0, segment = 0;
  for (const Segment& s : kStory) {
    if (s.stageStart >= 0) shots.push_back({std::string(s.stage) + "-play", base + s.stageStart + 60, true});
    base += s.length;
    shots.push_back({"end-of-segment-" + std::to_string(segment++), base - 1, false});
  }
  const std::string keep = std::string(TW_BUILD_DIR) + "/jitter";
  std::map<std::string, std::map<uint32_t, int>> onTime;  // the story on time, a second into each stage
  int reached = 0;
  const int side = 4;  // players at a time
  // Run 0 is the story on time, for the pictures the others are held to.
  for (int start = -1; start < runs; start += side) {
    std::vector<Run> batch;
    for (int k = start; k < runs && k < start + side; ++k) {
      Run r{k < 0 ? 0u : static_cast<uint32_t>(first + k), k < 0 ? 0 : jitter, std::make_unique<TempDir>(), nullptr};
      const TempDir& dir = *r.dir;
      std::ofstream(dir / "story.txt") << BuildScript(r.jitter, r.seed);
      std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", dir / "story",
                            std::filesystem::copy_options::recursive);
      std::vector<std::string> args = {"--headless", "--frames", std::to_string(StoryLength()), "--input",
                                       dir / "story.txt"};
      for (const Shot& s : shots)
        args.insert(args.end(), {"--screenshot-at", std::to_string(s.frame), dir / (s.name + ".png")});
      r.player = std::make_unique<PlayerProcess>(dir / "story", args);
      batch.push_back(std::move(r));
    }
    for (Run& r : batch) {
      ASSERT_EQ(r.player->Wait(), 0) << r.player->Stderr();
      const TempDir& dir = *r.dir;
      cSaveData save;
      const bool ended = ReadStory(dir / "story", save) && save.m_nLap == 1;
      std::string where;
      for (const Shot& s : shots) {
        if (!s.play || !where.empty()) continue;
        host::DecodedImage img;
        const bool shown = host::LoadImageFile(dir / (s.name + ".png"), img);
        if (r.jitter == 0) {
          ASSERT_TRUE(shown && ended) << "the story on time must reach the ending";
          onTime[s.name] = Colours(img);
        } else if (!shown || ColourDistance(Colours(img), onTime[s.name]) > 0.1) {
          where = s.name;
        }
      }
      const std::string runDir = keep + "/seed-" + std::to_string(r.seed);
      std::filesystem::remove_all(runDir);
      std::filesystem::create_directories(runDir);
      for (const Shot& s : shots)
        if (std::filesystem::exists(dir / (s.name + ".png")))
          std::filesystem::copy_file(dir / (s.name + ".png"), runDir + "/" + s.name + ".png");
      std::filesystem::copy_file(dir / "story.txt", runDir + "/story.txt");
      if (r.jitter == 0) continue;
      reached += ended;
      std::printf("seed %u (+-%d frames): %s, %d lives at the end%s%s\n", r.seed, jitter,
                  ended ? "the ending" : "NO ENDING", ended ? save.m_nLife : -1,
                  where.empty() ? "" : "; not in play on time: ", where.c_str());
    }
  }
  std::printf("%d of %d runs reached the ending\n", reached, runs);
  // A person's timing wins at least four runs in five.
  EXPECT_GE(reached * 5, runs * 4);
}

}  // namespace e2e_playthrough_e2e_test
