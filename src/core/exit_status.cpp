/*
 * Keeps the exit status and a separate run-error flag in atomics, so threads can set and read them
 * without a lock.
 */
#include "core/exit_status.h"

#include <atomic>

#include "host/close_request.h"

namespace {
std::atomic<int> gStatus{0};
std::atomic<bool> gRunError{false};
}  // namespace

void SetErrorExit() {
  // Stored before the status, so a thread that reads the 1 stored below also sees this flag.
  gRunError.store(true, std::memory_order_release);
  gStatus.store(1, std::memory_order_release);
}
void SetOutputErrorExit() { gStatus.store(1, std::memory_order_release); }
int ExitStatus() { return gStatus.load(std::memory_order_acquire); }
bool RunEndedInError() { return gRunError.load(std::memory_order_acquire); }
void ResetExitStatus() {
  gRunError.store(false, std::memory_order_release);
  gStatus.store(0, std::memory_order_release);
}

void CloseOnError() {
  SetErrorExit();
  host::RequestClose();
}
