// Outputs that cannot be written whole (here past the file-size limit, ulimit
// -f: a failed write, never the signal that ends a process). The run says so
// and ends with status 1, and leaves no cut file: a name that was free stays
// free, a file that was there keeps what it held, and no temporary file is
// left beside them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace {

using e2e::PlayerProcess;
using e2e::ReadFile;
using e2e::TempDir;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(UnfinishedOutputE2E, AnOutputPastTheFileSizeLimitLeavesNoCutFile) {
  constexpr unsigned long long kLimit = 4096;
  // What a file under an output's name held before the run: smaller than the
  // limit, so that writing it in place could cut it.
  const std::string kOld = "what the file held before the run";
  const struct {
    const char* name;
    std::vector<std::string> args;     // relative names are in the folder "out"
    std::vector<std::string> outputs;  // the outputs asked for
    bool there;                        // whether the outputs were files before the run
  } cases[] = {
      // Two pictures of 640 x 480 taken during the run, each larger than the limit.
      {"--screenshot-at, new files",
       {"--frames", "6", "--screenshot-at", "2", "a.png", "--screenshot-at", "4", "b.png"},
       {"a.png", "b.png"},
       false},
      {"--screenshot-at, old files",
       {"--frames", "6", "--screenshot-at", "2", "a.png", "--screenshot-at", "4", "b.png"},
       {"a.png", "b.png"},
       true},
      // The last picture, at the end of the run.
      {"--screenshot, old file", {"--frames", "3", "--screenshot", "shot.png"}, {"shot.png"}, true},
      // Two frames of the recording (2,940 bytes each) pass the limit.
      {"--audio-out, new file", {"--frames", "10", "--audio-out", "out.wav"}, {"out.wav"}, false},
      {"--audio-out, old file", {"--frames", "10", "--audio-out", "out.wav"}, {"out.wav"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fixture::WriteMinimalProject(dir.path());
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    if (c.there) {
      for (const std::string& o : c.outputs) std::ofstream(out + "/" + o, std::ios::binary) << kOld;
    }
    const std::set<std::string> before = Names(out);
    std::vector<std::string> args = {"--headless"};
    for (const std::string& a : c.args) args.push_back(a.find('.') != std::string::npos ? out + "/" + a : a);
    PlayerProcess p(dir.path(), args, {}, {{RLIMIT_FSIZE, kLimit}});
    EXPECT_EQ(p.Wait(), 1) << p.Stderr();
    for (const std::string& o : c.outputs) {
      SCOPED_TRACE(o);
      EXPECT_NE(p.Stderr().find("cannot write " + out + "/" + o + ": File too large"), std::string::npos)
          << p.Stderr();
      if (c.there) {
        const std::string now = ReadFile(out + "/" + o);
        EXPECT_TRUE(now == kOld) << now.size() << " bytes, not the old file";
      }
    }
    // Nothing new in the folder: no cut output, no temporary file.
    EXPECT_EQ(Names(out), before);
    EXPECT_EQ(p.Stderr().find("ERROR: AddressSanitizer"), std::string::npos) << p.Stderr();
  }
}

}  // namespace
