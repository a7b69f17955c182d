// Worker threads: start barrier, join, cooperative stop, nested waiting loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/exit_status.h"
#include "core/thread.h"
#include "host/close_request.h"
#include "host/random.h"

namespace {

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

}  // namespace
