#include "host/termination_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace host {
namespace {
std::atomic<int> gRequested{0};
std::atomic<int> gSeen{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free");

extern "C" void OnTerminationSignal(int) {
  gSeen.store(1, std::memory_order_relaxed);
  gRequested.store(1, std::memory_order_relaxed);
}
}  // namespace

void InstallTerminationSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool TakeTerminationRequest() { return gRequested.exchange(0, std::memory_order_relaxed) != 0; }

void RaiseTerminationRequest() { gRequested.store(1, std::memory_order_relaxed); }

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
