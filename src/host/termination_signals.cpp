#include "host/termination_signals.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace host {
namespace {
std::atomic<int> gRequested{0};
std::atomic<int> gSeen{0};
std::atomic<long long> gMoment{0};  // 0 until the run is asked to end
std::atomic<int> gSignal{0};        // the first termination signal, 0 until one comes
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");
static_assert(std::atomic<long long>::is_always_lock_free, "the moment is set in a signal handler");

// Sets the moment unless one is set. Safe in a signal handler:
// clock_gettime is async-signal-safe and the atomic is lock-free.
long long MarkMoment() {
  long long none = 0;
  const long long now = MonotonicMs();
  return gMoment.compare_exchange_strong(none, now) ? now : none;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTerminationSignal(int sig) {
  const int saved = errno;
  MarkMoment();
  int none = 0;
  gSignal.compare_exchange_strong(none, sig);
  gSeen.store(1, std::memory_order_relaxed);
  gRequested.store(1, std::memory_order_relaxed);
  errno = saved;
}
}  // namespace

long long MonotonicMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 + 1;  // never 0
}

long long TerminationMomentMs() {
  const long long at = gMoment.load();
  return at != 0 ? at : MarkMoment();
}

void InstallTerminationSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (const int sig : kTerminationSignals) {
    struct sigaction was;
    if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

int TerminationSignal() { return gSignal.load(std::memory_order_relaxed); }

void EndBySignalIfAsked() {
  const int sig = TerminationSignal();
  if (sig == 0) return;
  // The default action ends the process without flushing stdio's buffers.
  std::fflush(nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  // Still here: the kernel drops a signal that the first process of a PID
  // namespace (a container's main process) sends itself while its action is
  // the default. Its caller is told as shells and container inits tell a run
  // ended by a signal.
  ::_exit(128 + sig);
}

bool TakeTerminationRequest() { return gRequested.exchange(0, std::memory_order_relaxed) != 0; }

void RaiseTerminationRequest() {
  MarkMoment();
  gRequested.store(1, std::memory_order_relaxed);
}

bool TerminationRequested() { return gRequested.load(std::memory_order_relaxed) != 0; }

bool TerminationSeen() { return gSeen.load(std::memory_order_relaxed) != 0; }

void IgnoreWriteSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace host
