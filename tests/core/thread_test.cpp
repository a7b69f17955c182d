// Worker threads: start barrier, join, cooperative stop, nested waiting loops.
#include <fcntl.h>
#include <pthread.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>

#include "fixtures/proc_self.h"
#include "core/exit_status.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/thread.h"
#include "host/close_request.h"
#include "host/message_box.h"
#include "host/random.h"

namespace core_thread_test {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In a forked child: works in `dir`, standard error into its file "stderr",
// boxes headless with the out-of-memory words prepared, the report log in
// "Report_Game.txt" (both writable by whatever user the child becomes), the
// exit status reset. Ends the child with 5 or 4 when that fails.
void ChildTellsInto(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) ::_exit(5);
  const int err = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (err < 0 || ::dup2(err, 2) < 0) ::_exit(5);
  host::SetHeadlessMessageBoxes(true);
  PrepareOutOfMemoryBox();
  if (!InitReportLog("Report_Game.txt") || ::chmod("Report_Game.txt", 0666) != 0) ::_exit(4);
  ResetExitStatus();
}

// Waits for the child and takes what it told in `dir`, then removes `dir`.
bool CollectChild(pid_t child, const std::string& dir, int& status, std::string& report, std::string& said) {
  const bool waited = ::waitpid(child, &status, 0) == child;
  report = ReadAll(dir + "/Report_Game.txt");
  said = ReadAll(dir + "/stderr");
  std::filesystem::remove_all(dir);
  return waited;
}

std::atomic<int> gRuns{0};

unsigned CountOnce(void*) {
  ++gRuns;
  return 0;
}

// A loop as the frame loops are: it ends on its thread's quit flag.
unsigned LoopUntilQuit(void* arg) {
  auto* self = static_cast<cThread*>(arg);
  while (!self->QuitRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++gRuns;
  return 0;
}

TEST(ThreadTest, StartWaitAndIdleObjects) {
  cThread t;
  t.Exit();  // idle: nothing happens
  t.Wait();
  EXPECT_FALSE(t.HasThread());
  EXPECT_EQ(t.Start(nullptr, nullptr), 0);  // a failed start leaves it idle
  t.Wait();                                 // and Wait returns at once
  EXPECT_FALSE(t.HasThread());

  gRuns = 0;
  ASSERT_EQ(t.Start(CountOnce, nullptr), 1);
  t.WaitStarted();
  t.Wait();
  EXPECT_EQ(gRuns.load(), 1);
  EXPECT_FALSE(t.HasThread());
  // The object starts again after its thread ended.
  ASSERT_EQ(t.Start(CountOnce, nullptr), 1);
  t.Wait();
  EXPECT_EQ(gRuns.load(), 2);
}

TEST(ThreadTest, ExitStopsALoopCooperatively) {
  cThread t;
  gRuns = 0;
  ASSERT_EQ(t.Start(LoopUntilQuit, &t), 1);
  t.WaitStarted();
  EXPECT_TRUE(t.HasThread());
  t.Exit();
  EXPECT_FALSE(t.HasThread());
  EXPECT_EQ(gRuns.load(), 1);
}

TEST(ThreadTest, EndedThreadKeepsItsHandleUntilWaited) {
  cThread t;
  ASSERT_EQ(t.Start(CountOnce, nullptr), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(t.HasThread());
  t.Exit();
  EXPECT_FALSE(t.HasThread());
}

struct NestedProbe {
  cThread* self;
  bool hadThread = false;
  int firstRand = 0;
};

unsigned NestedRoutine(void* arg) {
  auto* p = static_cast<NestedProbe*>(arg);
  p->hadThread = p->self->HasThread() && p->self->IsNested();
  p->firstRand = host::Rand();
  return 7;
}

TEST(ThreadTest, NestedLoopRunsInPlaceWithAFreshGenerator) {
  cThread t;
  host::SeedRand(12345);
  int outerNext;
  {
    host::RandContext copy = host::ActiveRand();
    host::ScopedRandContext peek(copy);
    outerNext = host::Rand();
  }
  NestedProbe probe{&t};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t.RunNested(NestedRoutine, &probe), 7u);
    EXPECT_TRUE(probe.hadThread);
    EXPECT_EQ(probe.firstRand, 41);  // seed 1 on every entry
  }
  EXPECT_FALSE(t.HasThread());
  EXPECT_EQ(host::Rand(), outerNext);  // the outer sequence did not move
}

TEST(ThreadTest, ExitFromAnotherThreadEndsANestedLoop) {
  cThread host;
  cThread nested;
  gRuns = 0;
  struct Ctx {
    cThread* nested;
  } ctx{&nested};
  ASSERT_EQ(host.Start(
                [](void* a) -> unsigned {
                  auto* c = static_cast<Ctx*>(a);
                  c->nested->RunNested(LoopUntilQuit, c->nested);
                  return 0;
                },
                &ctx),
            1);
  while (!nested.HasThread()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  nested.Exit();  // only asks; the loop leaves on its flag
  host.Wait();
  EXPECT_EQ(gRuns.load(), 1);
  EXPECT_FALSE(nested.HasThread());
}

TEST(ThreadTest, EscapingExceptionBecomesTheOrderlyClose) {
  ResetExitStatus();
  int before = host::CloseRequestCount();
  cThread t;
  ASSERT_EQ(t.Start([](void*) -> unsigned { throw "fatal text"; }, nullptr), 1);
  t.Wait();
  EXPECT_EQ(host::CloseRequestCount(), before + 1);
  EXPECT_EQ(ExitStatus(), 1);
  ResetExitStatus();
}

// Memory that has run out for good: the escaping exception is still told,
// as a line in the report log and the out-of-memory words on standard error,
// and the close is asked for. A report that needed memory of its own would
// throw again inside the handler and abort the process.
TEST(ThreadTest, OutOfMemoryIsToldWithoutMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators end the process when memory runs out";
#endif
  char tmpl[] = "/tmp/tw-oom-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ChildTellsInto(dir);
    const rlim_t limit = fixture::AddressSpaceBytes() + (8u << 20);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(4);
    // Every byte there is, taken in large pieces, then in small ones (kept
    // in a chain; the child ends without giving them back).
    void* chain = nullptr;
    for (size_t piece : {size_t{1} << 16, size_t{64}}) {
      try {
        for (;;) {
          void* p = ::operator new(piece);
          *static_cast<void**>(p) = chain;
          chain = p;
        }
      } catch (const std::bad_alloc&) {
      }
    }
    try {
      throw std::bad_alloc();
    } catch (...) {
      HandleThreadException("worker");
    }
    ::_exit(chain && ExitStatus() == 1 ? 0 : 3);
  }
  int status = 0;
  std::string report, said;
  ASSERT_TRUE(CollectChild(child, dir, status, report, said));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(report.find("worker : out of memory\r\n"), std::string::npos) << report;
  EXPECT_NE(said.find("メモリが不足しています！"), std::string::npos) << said;
}

// A thread the machine refuses (EAGAIN) is blamed on what refused it: the
// limit on processes and threads (ulimit -u) in its own words, no memory for
// its stack in the out-of-memory words; either way the report log says it
// and the exit status is 1. The limit on processes binds no superuser: the
// child gives up root first.
TEST(ThreadTest, AThreadRefusedIsBlamedOnItsCause) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators end the process when memory runs out";
#endif
  struct Case {
    int resource;
    const char* said;     // on standard error
    const char* logged;   // in the report log
    const char* notSaid;  // the other cause's words
  };
  const Case cases[] = {
      {RLIMIT_NPROC, "tumblewright: cannot start a thread: the limit on processes and threads (ulimit -u 1) is reached",
       "worker : cannot start a thread: the limit on processes and threads (ulimit -u 1) is reached\r\n",
       "メモリが不足しています！"},
      {RLIMIT_AS, "メモリが不足しています！", "worker : out of memory\r\n", "cannot start a thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource == RLIMIT_NPROC ? "ulimit -u" : "ulimit -v");
    char tmpl[] = "/tmp/tw-thread-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(::chmod(tmpl, 0777), 0);  // written by the child after it gave up root
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ChildTellsInto(dir);
      rlimit rl{};
      if (c.resource == RLIMIT_NPROC) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(4);
        rl = {1, 1};  // this process is the one its user may have
      } else {
        // Stacks of threads that ended are kept for reuse: the new thread
        // asks for a larger one than they are, and there is no room for it.
        pthread_attr_t attr;
        if (::pthread_attr_init(&attr) != 0 || ::pthread_attr_setstacksize(&attr, size_t{64} << 20) != 0 ||
            ::pthread_setattr_default_np(&attr) != 0)
          ::_exit(4);
        const rlim_t limit = fixture::AddressSpaceBytes() + (8u << 20);
        rl = {limit, limit};
      }
      if (::setrlimit(c.resource, &rl) != 0) ::_exit(4);
      try {
        std::thread t([] {});
        t.join();
        ::_exit(6);  // the limit did not hold
      } catch (...) {
        HandleThreadException("worker");
      }
      ::_exit(ExitStatus() == 1 ? 0 : 3);
    }
    int status = 0;
    std::string report, said;
    ASSERT_TRUE(CollectChild(child, dir, status, report, said));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find(c.notSaid), std::string::npos) << said;
    EXPECT_NE(report.find(c.logged), std::string::npos) << report;
  }
}

}  // namespace core_thread_test
