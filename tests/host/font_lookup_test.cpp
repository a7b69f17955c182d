// The face lookup whose set-up starts ahead on a worker: lookups made while
// it runs, from several threads, wait for it and find what fontconfig's own
// tool finds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/font_face.h"

namespace host_font_lookup_test {

// fontconfig's command-line matcher for the same pattern; empty without it.
std::string MatchedByTool(const std::string& family) {
  const std::string command = "fc-match -f '%{file}' '" + family + ":lang=ja:weight=80:slant=0' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST(FontLookup, LookupsDuringTheSetUpAheadWaitForIt) {
  const std::string expected = MatchedByTool("IPAGothic");
  if (expected.empty()) GTEST_SKIP() << "no fc-match or no face";
  host::StartFontLookup();
  std::vector<std::string> found(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&found, i] { found[i] = host::FindFaceFile("ＭＳ ゴシック"); });
  host::StartFontLookup();  // a second start while the lookups run changes nothing
  for (std::thread& t : threads) t.join();
  for (const std::string& f : found) EXPECT_EQ(f, expected);
}

}  // namespace host_font_lookup_test
