// The sample game played through its story with one input script, headless:
// from the title, a new story saved to slot 1 with auto save on, every world
// on the map in turn, into the golem's castle, where the hero's blade brings
// the golem down; its fall shows the ending and clears the last world, and
// the story goes back to the map for its next lap. The story's save file is
// then read with the player's own records, and the first frame of play of
// every stage, the fight, the ending and the map after it are kept as
// pictures.
//
// The script is built from one segment per stage. Frames inside a segment
// count from its start, so a segment can be retimed without touching the
// ones after it; the game is deterministic (the headless clock drives its
// timers and random seeds), so every run plays the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp932.h"
#include "host/image_decode.h"
#include "player_process.h"
#include "records/save_data.h"
#include "records/system_data.h"
#include "records/world_map.h"

namespace {

using e2e::PlayerProcess;
using e2e::TempDir;

// Keys pressed for one frame every `every` frames from `from` until `to`,
// after a segment's own lines.
struct Repeat {
  int from = 0, to = 0, every = 1;
  const char* keys = nullptr;
};

// One part of the story. `keys` holds lines of the --input format ("FRAME
// KEY KEY ...", a line without keys releases all) with frames counted from
// the segment's start.
struct Segment {
  const char* what;
  int length;         // frames until the next segment starts
  int stageStart;     // the first frame of play, or -1 when no stage starts
  const char* stage;  // the stage that starts there (names the picture)
  const char* keys;
  Repeat repeat = {};
};

// The world map, once the menu is closed, has the cursor on world 1's point
// three cells right of the start; the stages' play starts 300 frames after
// the segment (cursor steps, the entry's fade, the stage banner).
const Segment kStory[] = {
    {"title: new game; world menu: save to slot 1, auto save on", 200, -1, nullptr,
     "20 b1\n21\n"  // "New game"
     "60 b2\n61\n"  // the world menu
     "90 b1\n91\n94 b1\n95\n98 up\n99\n102 b1\n103\n"  // "Save", slot 1, "Save"
     "110 b2\n111\n"  // back from the slot list
     "130 down\n131\n134 b1\n135\n140 up\n141\n144 b1\n145\n"  // "Auto save", "Auto save ON"
     "160 b2\n161\n"},  // back to the map
    {"world 1, first steps", 1190, 300, "w01-1",
     "0 right\n1\n20 right\n21\n40 right\n41\n"  // three cells to the first point
     "70 b1\n71\n100 up\n101\n120 b1\n121\n"  // enter, "Play stage"
     // Play: right all the way, picking up the coins on the ground, with a
     // jump some 25 pixels before each edge (the hero walks 3 pixels a
     // frame from x 40): over the two waters, the spiked pit and the lava
     // pit, to the flag.
     "300 right\n449 right b1\n451 right\n577 right b1\n579 right\n694 right b1\n696 right\n"
     "790 right b1\n792 right\n1000\n"
     "1150 b1\n1151\n"},  // the clear's banner has shown: back to the map
    {"world 2, the hills", 1610, 400, "w02-1",
     "0 right\n1\n20 right\n21\n40 up\n41\n60 up\n61\n80 up\n81\n"  // along the road to the hills
     "100 right\n101\n120 right\n121\n140 right\n141\n170 b1\n171\n200 up\n201\n220 b1\n221\n"
     // Play: over the water, up the hill, across the spiked gap onto the ice
     // and off it, over the pits between the islands (the slime and
     // the giant are taken on the way, two hits), then off the last island
     // into the door that floats past its edge: the first part is cleared.
     "400 right\n474 right b1\n476 right\n557 right b1\n559 right\n688 right b1\n690 right\n782 right b1\n784 right\n"
     "886 right b1\n888 right\n961 right b1\n963 right\n1036 right b1\n1038 right\n1130 right b1\n1132 right\n1200 right b1\n1202 right\n"
     "1500\n"
     "1600 b1\n1601\n"},  // on to the second part
    {"world 2, the cave", 990, 166, "w02-2",
     // From the ledge by the ladder over the spike floor from stone to stone
     // (a jump some 25 pixels before each edge, from x 72) to the flag.
     "166 right\n208 right b1\n210 right\n294 right b1\n296 right\n368 right b1\n370 right\n464 right b1\n"
     "466 right\n550 right b1\n552 right\n790\n"
     "940 b1\n941\n"},  // the world is cleared: back to the map
    {"world 3, the mill", 1660, 460, "w04-1",
     "0 right\n1\n20 right\n21\n40 right\n41\n60 right\n61\n80 right\n81\n100 right\n101\n120 right\n121\n"
     "140 right\n141\n160 down\n161\n180 down\n181\n200 down\n201\n"  // past the crossing, down to the mill
     "240 b1\n241\n270 up\n271\n290 b1\n291\n"
     // Play: the boards have left the bank, so down into the pit, onto the
     // spring and up the far bank; over the button (the bridge rises), and
     // across it. A wait on the stones before the lift, until it is down,
     // then onto it: it carries the hero up the wall, past the lever (the
     // gate opens) to the door.
     "460 right\n608 right b1\n610 right\n783 right b1\n785 right\n830\n1085 right\n1500\n"
     "1650 b1\n1651\n"},  // on to the village
    {"world 3, the village", 940, 166, "w04-2",
     // Past the greeter's welcome to the shopkeeper: UP asks him, button 1
     // takes his question, DOWN declines the tonic ("Come again!"). Then on
     // past the juggler, the weather stone and the fireworks maker to the
     // flag.
     "166 right\n275\n280 up\n281\n300 b1\n301\n330 down\n331\n350 right\n750\n"
     "900 b1\n901\n"},  // the world is cleared: back to the map
    // The last world: down the road to the castle, into the golem's hall.
    {"world 4, the castle", 1700, 331, "w03-1",
     "0 right\n1\n20 down\n21\n40 down\n41\n60 down\n61\n"  // down the road to the castle
     "90 b1\n91\n120 up\n121\n140 b1\n141\n"
     // Play: on to the golem, which tramples the hero as it wakes (five
     // hits); a stop past it, a few steps back so the hero faces it at its
     // side, and the blade swung there until the golem falls (about frame
     // 1385). The hero ends with 5 of 10 HP.
     "331 right\n621\n861 left\n886\n",
     {888, 1460, 6, "b3"}},
    // The golem's fall ends the story: the ending picture and the word of
    // thanks over the castle, the clear, and back to the map for the next
    // lap.
    {"the ending", 600, -1, nullptr, "50 b1\n51\n150 b1\n151\n250 b1\n251\n350 b1\n351\n"},
};

std::string BuildScript() {
  std::ostringstream out;
  int base = 0;
  for (const Segment& s : kStory) {
    out << "# " << s.what << " (from frame " << base << ")\n";
    std::istringstream lines(s.keys);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      int frame = 0;
      words >> frame;
      std::string rest;
      std::getline(words, rest);
      out << base + frame << rest << "\n";
    }
    if (s.repeat.keys)
      for (int f = s.repeat.from; f < s.repeat.to; f += s.repeat.every)
        out << base + f << " " << s.repeat.keys << "\n" << base + f + 1 << "\n";
    base += s.length;
  }
  return out.str();
}

int StoryLength() {
  int n = 0;
  for (const Segment& s : kStory) n += s.length;
  return n;
}

host::DecodedImage Load(const std::string& path) {
  host::DecodedImage img;
  EXPECT_TRUE(host::LoadImageFile(path, img)) << path;
  return img;
}

uint32_t Pixel(const host::DecodedImage& img, int x, int y) {
  return img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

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
  moments.push_back({"w03-1-fight", castle + 1100});
  // After its fall, the ending over the castle.
  moments.push_back({"w03-1-ending", castle + 1700});
  moments.push_back({"story", StoryLength()});
  const std::string game = dir / "story";
  std::filesystem::copy(std::string(TW_BUILD_DIR) + "/sample-game", game, std::filesystem::copy_options::recursive);
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(StoryLength()), "--input", script};
  for (const Moment& r : moments) {
    args.insert(args.end(), {"--screenshot-at", std::to_string(r.frames), dir / (r.name + ".png")});
  }
  PlayerProcess p(game, args);
  ASSERT_EQ(p.Wait(), 0) << p.Stderr();

  // Every stage's start shows the play field (the status bar, the hero), and
  // each its own: no two pictures are nearly alike (three stages share the
  // meadow backdrop, so few pixels differ there). They are kept in
  // <build>/playthrough for a person to look at.
  const host::DecodedImage bar = Load(dir / "story/bmp/StatusWindow.bmp");
  const std::string keep = std::string(TW_BUILD_DIR) + "/playthrough";
  std::filesystem::create_directories(keep);
  std::vector<host::DecodedImage> shots;
  // The last two are the ending and the end of the story.
  for (size_t i = 0; i + 2 < moments.size(); ++i) {
    const std::string png = dir / (moments[i].name + ".png");
    shots.push_back(Load(png));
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
  const host::DecodedImage ending = Load(dir / "w03-1-ending.png");
  int covered = 0;
  for (int y = 150; y < 330; y += 2)
    for (int x = 140; x < 500; x += 2) covered += Pixel(ending, x, y) != Pixel(shots.back(), x, y);
  EXPECT_GT(covered, 12000);
  const host::DecodedImage after = Load(dir / "story.png");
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

}  // namespace
