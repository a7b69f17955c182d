// Writes the sample game's story, the input script the playthrough test
// plays, to FILE and prints its length in frames, so that the benchmark
// plays the same story. With JITTER and SEED, every key change is moved at
// random by up to JITTER frames either way, as a person's timing would.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "e2e/playthrough_story.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: story_script FILE [JITTER SEED]\n");
    return 2;
  }
  const int jitter = argc == 4 ? std::atoi(argv[2]) : 0;
  const unsigned long seed = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1;
  std::ofstream out(argv[1]);
  out << story::BuildScript(jitter, static_cast<uint32_t>(seed));
  if (!out.flush()) {
    std::fprintf(stderr, "story_script: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", story::StoryLength());
  return 0;
}
