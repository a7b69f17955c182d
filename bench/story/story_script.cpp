// Writes the sample game's story, the input script the playthrough test
// plays, to FILE and prints its length in frames, so that the benchmark
// plays the same story.
#include <cstdio>
#include <fstream>

#include "e2e/playthrough_story.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: story_script FILE\n");
    return 2;
  }
  std::ofstream out(argv[1]);
  out << story::BuildScript();
  if (!out.flush()) {
    std::fprintf(stderr, "story_script: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", story::StoryLength());
  return 0;
}
