// A job run ahead on its own thread: one at a time until joined, joined by
// any thread, and its results seen by the joiner.
#include "host/side_job.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/proc_self.h"

namespace host_side_job_test {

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

// With no room left for a thread's stack the job runs on the caller's
// thread, done when Start returns, instead of ending the process. In a
// process of its own: one that ran threads before keeps their stacks for
// new ones.
TEST(SideJob, AJobWithoutAThreadRunsInPlace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own thread set-up dies without address space";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    // A megabyte more than is in use: far less than a thread's stack.
    const rlim_t limit = fixture::AddressSpaceBytes() + (1u << 20);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    host::SideJob job;
    bool ran = false;
    const bool started = job.Start([&ran] { ran = true; });
    ::_exit(started && ran ? 0 : 3);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace host_side_job_test
