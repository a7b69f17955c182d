// Writes the sample game's story, the input script the playthrough test
// plays, to FILE and prints its length in frames, so that the benchmark
// plays the same story. With JITTER and SEED, every key change is moved at
// random by up to JITTER frames either way, as a person's timing would.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "e2e/playthrough_story.h"

namespace {

const char kUsage[] =
    "usage: story_script FILE [JITTER SEED]\n"
    "Writes the sample game's story as an input script to FILE and prints its\n"
    "length in frames. JITTER moves every key change at random by up to that\n"
    "many frames either way, from the random sequence of SEED.\n";

// A whole non-negative decimal number (JITTER, SEED), read into `out`; a
// number too large for an unsigned long reads as ULONG_MAX.
bool Number(const char* s, unsigned long& out) {
  if (*s < '0' || *s > '9') return false;
  char* end = nullptr;
  out = std::strtoul(s, &end, 10);
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // No options besides the help: a name starting with "-" is a mistyped
  // option, not a file to write.
  unsigned long jitter = 0, seed = 1;
  const bool numbers = argc == 4 && Number(argv[2], jitter) && Number(argv[3], seed) && jitter <= INT_MAX / 2;
  const bool ok = (argc == 2 || numbers) && argv[1][0] != '-';
  if (!ok) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ofstream out(argv[1]);
  out << story::BuildScript(static_cast<int>(jitter), static_cast<uint32_t>(seed));
  if (!out.flush()) {
    std::fprintf(stderr, "story_script: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", story::StoryLength());
  return 0;
}
