#pragma once
// The sample game's story as one input script: from the title, a new story
// saved to slot 1 with auto save on, every world on the map in turn, into
// the golem's castle and its ending. The playthrough test plays it and
// checks what it shows; the benchmark plays it for its frame times.
//
// The script is built from one segment per stage. Frames inside a segment
// count from its start, so a segment can be retimed without touching the
// ones after it; the game is deterministic (the headless clock drives its
// timers and random seeds), so every run plays the same frames.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace story {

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
inline const Segment kStory[] = {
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
     // frame from x 40): over the two waters, the spiked pit with lava
     // below it and the second spiked pit, to the flag.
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
     // then a jump onto it: it carries the hero up the wall, past the lever
     // (the gate opens) to the door.
     "460 right\n608 right b1\n610 right\n783 right b1\n785 right\n830\n1085 right b1\n1087 right\n1500\n"
     "1650 b1\n1651\n"},  // on to the village
    {"world 3, the village", 940, 166, "w04-2",
     // Past the greeter's welcome, a jump under the column of coins takes
     // all three (30 points), and at the shopkeeper UP asks him and UP
     // again buys the tonic with them. Then on past the juggler, the
     // weather stone and the fireworks maker to the flag.
     "166 right\n232 right b1\n234 right\n275\n280 up\n281\n300 up\n301\n350 right\n750\n"
     "900 b1\n901\n"},  // the world is cleared: back to the map
    // The last world: down the road to the castle, into the golem's hall.
    {"world 4, the castle", 1170, 331, "w03-1",
     "0 right\n1\n20 down\n21\n40 down\n41\n60 down\n61\n"  // down the road to the castle
     "90 b1\n91\n120 up\n121\n140 b1\n141\n"
     // Play: on to the golem, which wakes as the hero comes near and tells
     // what hurts it; a stop beside it, and the blade swung there until it
     // falls (about frame 850).
     "331 right\n551\n",
     {560, 1160, 8, "b3"}},
    // The golem's fall ends the story: the ending picture and the word of
    // thanks over the castle, the clear, and back to the map for the next
    // lap.
    {"the ending", 600, -1, nullptr, "50 b1\n51\n150 b1\n151\n250 b1\n251\n350 b1\n351\n"},
};

// The story's key changes in order: (frame, the keys held from it on).
inline std::vector<std::pair<int, std::string>> StoryLines() {
  std::vector<std::pair<int, std::string>> lines;
  int base = 0;
  for (const Segment& s : kStory) {
    lines.emplace_back(-1, std::string("# ") + s.what + " (from frame " + std::to_string(base) + ")");
    std::istringstream text(s.keys);
    std::string line;
    while (std::getline(text, line)) {
      std::istringstream words(line);
      int frame = 0;
      words >> frame;
      std::string rest;
      std::getline(words, rest);
      lines.emplace_back(base + frame, rest);
    }
    if (s.repeat.keys)
      for (int f = s.repeat.from; f < s.repeat.to; f += s.repeat.every) {
        lines.emplace_back(base + f, std::string(" ") + s.repeat.keys);
        lines.emplace_back(base + f + 1, "");
      }
    base += s.length;
  }
  return lines;
}

// The story as an input script. With `jitter` above 0, every key change
// moves by a random number of frames up to `jitter` either way, drawn from
// `seed`, as a person's timing would move it; the changes keep their order
// (a change that would meet the one before it comes a frame after it).
inline std::string BuildScript(int jitter = 0, uint32_t seed = 1) {
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  auto draw = [&]() {  // splitmix64: the same numbers on every library
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  std::ostringstream out;
  int last = -1;
  for (const auto& [frame, keys] : StoryLines()) {
    if (frame < 0) {
      out << keys << "\n";
      continue;
    }
    int f = frame;
    if (jitter > 0) f += static_cast<int>(draw() % static_cast<uint64_t>(2 * jitter + 1)) - jitter;
    f = std::max(f, last + 1);
    last = f;
    out << f << keys << "\n";
  }
  return out.str();
}

inline int StoryLength() {
  int n = 0;
  for (const Segment& s : kStory) n += s.length;
  return n;
}

}  // namespace story
