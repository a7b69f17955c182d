/*
 * Counts each close request, then passes it to the installed handler or, with none, keeps it as a
 * flag for SetCloseHandler to deliver.
 */
#include "host/close_request.h"

#include <atomic>
#include <mutex>
#include <new>

#include "host/message_queue.h"
#include "host/termination_signals.h"

namespace host {
namespace {
std::mutex gMutex;
std::function<void()> gHandler;
bool gPending = false;
std::atomic<int> gCount{0};
}  // namespace

void RequestClose() {
  gCount.fetch_add(1);
  try {
    std::function<void()> handler;
    {
      std::lock_guard<std::mutex> lock(gMutex);
      if (!gHandler) {
        gPending = true;
        return;
      }
      // Copied so that it runs unlocked: a handler calling SetCloseHandler would otherwise lock
      // gMutex twice.
      handler = gHandler;
    }
    handler();
  } catch (const std::bad_alloc&) {
    // No memory to post the close: the window thread takes it as it takes a
    // termination signal.
    RaiseTerminationRequest();
  }
}

bool RunEnding() { return TerminationSeen() || CurrentThreadQuitRequested(); }

int CloseRequestCount() { return gCount.load(); }

void SetCloseHandler(std::function<void()> handler) {
  bool deliver = false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    gHandler = handler;
    // Three early requests share one flag and give one call; installing nullptr leaves it set.
    if (gHandler && gPending) {
      gPending = false;
      deliver = true;
    }
  }
  if (deliver) handler();
}

}  // namespace host
