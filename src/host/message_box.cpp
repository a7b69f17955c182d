/*
 * Answers message boxes by one of three routes: the default answer at once, a headless answer
 * printed on standard error, or the installed router. ShowMessageBox picks the route and records
 * the result, whichever it was. The settings, the script and the record are shared between threads
 * under gMutex; the shutdown flag is atomic and read without it. The mutex is not recursive, so it
 * is held only for short accesses and never while a router runs or a line is printed.
 */
#include "host/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace host {
namespace {

constexpr size_t kRecordLimit = 256;

std::mutex gMutex;
MessageBoxRouter gRouter;
std::deque<BoxAnswer> gScript;
std::deque<ShownBox> gShown;
std::thread::id gWindowThread;
bool gWindowThreadSet = false;
std::atomic<bool> gShutdown{false};
int gHeadless = -1;  // -1: not decided yet

// The two named drivers mean headless even with a display set. Otherwise an empty variable counts
// as unset: DISPLAY="" without WAYLAND_DISPLAY is headless.
bool DetectHeadless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return !(x && *x) && !(w && *w);
}

bool HasButton(BoxButtons buttons, BoxAnswer a) {
  switch (buttons) {
    case BoxButtons::Ok: return a == BoxAnswer::Ok;
    case BoxButtons::OkCancel: return a == BoxAnswer::Ok || a == BoxAnswer::Cancel;
    case BoxButtons::YesNo: return a == BoxAnswer::Yes || a == BoxAnswer::No;
    case BoxButtons::YesNoCancel: return a == BoxAnswer::Yes || a == BoxAnswer::No || a == BoxAnswer::Cancel;
  }
  return false;
}

const char* AnswerName(BoxAnswer a) {
  switch (a) {
    case BoxAnswer::Ok: return "OK";
    case BoxAnswer::Cancel: return "Cancel";
    case BoxAnswer::Yes: return "Yes";
    case BoxAnswer::No: return "No";
  }
  return "?";
}

void Record(const BoxRequest& request, BoxAnswer answer) {
  std::lock_guard<std::mutex> lock(gMutex);
  // The oldest box goes before the new one is added, so the record never exceeds kRecordLimit.
  if (gShown.size() >= kRecordLimit) gShown.pop_front();
  gShown.push_back({request, answer});
}

BoxAnswer HeadlessAnswer(const BoxRequest& request) {
  BoxAnswer answer = DefaultBoxAnswer(request.buttons);
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gScript.empty()) {
      if (HasButton(request.buttons, gScript.front())) answer = gScript.front();
      // The answer is used up even when the box lacks that button. With Yes, Cancel scripted, an
      // Ok box returns OK and drops Yes, and a following OkCancel box gets Cancel.
      gScript.pop_front();
    }
  }
  std::string line = "[" + request.caption + "] " + request.text + " -> " + AnswerName(answer) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return answer;
}

}  // namespace

BoxAnswer DefaultBoxAnswer(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
  }
  return BoxAnswer::Ok;
}

BoxAnswer ShowMessageBox(const BoxRequest& request) {
  // Tested ahead of the headless and router routes, so a box ended here prints nothing and takes
  // no scripted answer.
  if (gShutdown.load() && !OnMessageBoxWindowThread()) {
    BoxAnswer answer = DefaultBoxAnswer(request.buttons);
    Record(request, answer);
    return answer;
  }
  BoxAnswer answer;
  MessageBoxRouter router;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Copied so that the call below runs without the lock: a router that asks
    // OnMessageBoxWindowThread or shows another box would deadlock on it.
    router = gRouter;
  }
  if (HeadlessMessageBoxes()) {
    answer = HeadlessAnswer(request);
  } else if (router) {
    answer = router(request);
  } else {
    answer = HeadlessAnswer(request);
  }
  // Recorded once answered, so a box shown from within the router comes before the one that was
  // waiting on it.
  Record(request, answer);
  return answer;
}

BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon icon) {
  return ShowMessageBox(BoxRequest{text, caption, buttons, icon});
}

// Adds nothing to the record itself; a router that answers through it is recorded once, by
// ShowMessageBox.
BoxAnswer AnswerOnStandardError(const BoxRequest& request) { return HeadlessAnswer(request); }

void SetMessageBoxRouter(MessageBoxRouter router) {
  std::lock_guard<std::mutex> lock(gMutex);
  gRouter = std::move(router);
}

void SetMessageBoxWindowThread() {
  std::lock_guard<std::mutex> lock(gMutex);
  gWindowThread = std::this_thread::get_id();
  gWindowThreadSet = true;
}

bool OnMessageBoxWindowThread() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Until a window thread is set this is false for every thread, and shutdown then gives all boxes
  // their default answer.
  return gWindowThreadSet && gWindowThread == std::this_thread::get_id();
}

void BeginMessageBoxShutdown() { gShutdown.store(true); }

void SetHeadlessMessageBoxes(bool headless) {
  std::lock_guard<std::mutex> lock(gMutex);
  gHeadless = headless ? 1 : 0;
}

bool HeadlessMessageBoxes() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Detected on the first question and then kept: later changes to the environment count only
  // after ResetMessageBoxes.
  if (gHeadless < 0) gHeadless = DetectHeadless() ? 1 : 0;
  return gHeadless == 1;
}

void ScriptBoxAnswers(std::vector<BoxAnswer> answers) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Replaces answers still waiting from an earlier script.
  gScript.assign(answers.begin(), answers.end());
}

std::vector<ShownBox> TakeShownBoxes() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::vector<ShownBox> out(gShown.begin(), gShown.end());
  gShown.clear();
  return out;
}

void ResetMessageBoxes() {
  std::lock_guard<std::mutex> lock(gMutex);
  gRouter = nullptr;
  gScript.clear();
  gShown.clear();
  gWindowThreadSet = false;
  gWindowThread = std::thread::id();
  gShutdown.store(false);
  gHeadless = -1;
}

}  // namespace host
