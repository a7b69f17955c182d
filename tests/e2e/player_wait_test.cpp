// The wait on a player run: a run that keeps presenting frames is waited for
// however long it takes in all, and one that stops presenting is ended with a
// failure that names it and the frame it reached. The run is held still with
// SIGSTOP, as a busy machine or a hang would hold it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "fixtures/minimal_project.h"
#include "player_process.h"

namespace e2e_player_wait_test {

using namespace std::chrono_literals;
using e2e::PlayerProcess;
using e2e::TempDir;

// Until the run has presented more than `frames` frames, or the hang guard
// has passed.
void WaitPast(const PlayerProcess& p, long frames) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(e2e::kHangGuardMs);
  while (p.Frames() <= frames && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
}

TEST(PlayerWait, ARunThatKeepsPresentingIsWaitedForPastTheLimit) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless"});
  // Three stills of 8 s against a limit of 20 s: the run outlasts the limit
  // in all, but never goes 20 s without a new frame. Then SIGTERM ends it.
  std::thread holder([&p] {
    for (int i = 0; i < 3; ++i) {
      WaitPast(p, p.Frames());
      p.Signal(SIGSTOP);
      std::this_thread::sleep_for(8s);
      p.Signal(SIGCONT);
    }
    WaitPast(p, p.Frames());
    p.Signal(SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  const int status = p.Wait(20s);
  holder.join();
  EXPECT_EQ(status, 128 + SIGTERM) << p.Stderr();
  EXPECT_GT(std::chrono::steady_clock::now() - start, 20s);
}

TEST(PlayerWait, ARunThatStopsPresentingIsEndedAndNamed) {
  TempDir dir;
  fixture::WriteMinimalProject(dir.path());
  PlayerProcess p(dir.path(), {"--headless", "--frames", "100000"});
  WaitPast(p, 5);
  p.Signal(SIGSTOP);
  std::this_thread::sleep_for(500ms);  // a frame under way when it stopped is written by now
  const long frames = p.Frames();
  ASSERT_GT(frames, 5);
  int status = 0;
  EXPECT_NONFATAL_FAILURE(status = p.Wait(2s), "after " + std::to_string(frames) +
                                                   " frames: tumblewright --headless --frames 100000 (in " + dir.path());
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(p.Running());
}

}  // namespace e2e_player_wait_test
