#include "core/exit_status.h"

#include <atomic>

#include "host/close_request.h"

namespace {
std::atomic<int> gStatus{0};
}

void SetErrorExit() { gStatus.store(1, std::memory_order_release); }
int ExitStatus() { return gStatus.load(std::memory_order_acquire); }
void ResetExitStatus() { gStatus.store(0, std::memory_order_release); }

void CloseOnError() {
  SetErrorExit();
  host::RequestClose();
}
