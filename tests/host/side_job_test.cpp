// A job run ahead on its own thread: one at a time until joined, joined by
// any thread, and its results seen by the joiner.
#include "host/side_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SideJob, OneJobAtATimeUntilJoinedAndItsWorkSeenAfterTheJoin) {
  host::SideJob job;
  std::atomic<bool> release{false};
  std::vector<int> made;  // written by the job only, read after the join
  ASSERT_TRUE(job.Start([&] {
    while (!release.load()) std::this_thread::yield();
    made.push_back(1);
  }));
  EXPECT_FALSE(job.Start([&] { made.push_back(2); })) << "the first is still running";
  release.store(true);
  // Two threads join at once: both return after the job ended.
  std::thread other([&job] { job.Join(); });
  job.Join();
  other.join();
  EXPECT_EQ(made, std::vector<int>{1});
  ASSERT_TRUE(job.Start([&] { made.push_back(3); })) << "after the join a new one starts";
  job.Join();
  job.Join();  // nothing to wait for
  EXPECT_EQ(made, (std::vector<int>{1, 3}));
}

}  // namespace
