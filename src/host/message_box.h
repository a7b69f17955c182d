#pragma once
// Message boxes. Every box belongs to the window thread (SDL's video calls run
// only there); texts arrive here as UTF-8.
//
// How a box is shown, in order:
// 1. Once shutdown has begun (BeginMessageBoxShutdown), a box asked for by any
//    thread but the window thread returns its default answer at once: the
//    window thread may be joining that thread.
// 2. Headless (SetHeadlessMessageBoxes, or by default when SDL's video driver
//    is "offscreen"/"dummy" or no display is set): caption and text are
//    printed to standard error and the next scripted answer is taken; without
//    one the default answer (OK; No for Yes/No boxes), so nothing ever waits.
// 3. With a router installed (SetMessageBoxRouter), the router shows it.
//    The shell installs one when its window thread starts: the box is drawn
//    as one of the program's dialogs while the window exists (from other
//    threads through a request to the window thread, which is answered even
//    during shutdown), and answered on standard error otherwise.
// 4. Otherwise (before the window exists: the second-instance box, the
//    default-data box) as in 2: SDL's own boxes draw with fonts that lack the
//    system's Japanese texts on most desktops, so they are never used.
// Every box shown is recorded (the last 256), so tests can check them.
#include <functional>
#include <string>
#include <vector>

namespace host {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct BoxRequest {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
};

struct ShownBox {
  BoxRequest request;
  BoxAnswer answer;
};

// Shows the box (see above) and returns the button chosen.
BoxAnswer ShowMessageBox(const BoxRequest& request);
BoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                         BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::None);

// The answer of a box closed without a choice: OK for OK boxes, No for Yes/No,
// Cancel where there is a Cancel button.
BoxAnswer DefaultBoxAnswer(BoxButtons buttons);

// Prints the box on standard error (UTF-8) and takes the next scripted
// answer, or the default one.
BoxAnswer AnswerOnStandardError(const BoxRequest& request);

using MessageBoxRouter = std::function<BoxAnswer(const BoxRequest&)>;
void SetMessageBoxRouter(MessageBoxRouter router);  // nullptr uninstalls

// The calling thread is the window thread (the shell calls it at start).
void SetMessageBoxWindowThread();
bool OnMessageBoxWindowThread();
// From now on, boxes of other threads return at once.
void BeginMessageBoxShutdown();

void SetHeadlessMessageBoxes(bool headless);
bool HeadlessMessageBoxes();

// Tests: answers for the next headless boxes, taken in order (an answer that is
// not one of the box's buttons gives the default answer instead).
void ScriptBoxAnswers(std::vector<BoxAnswer> answers);
// Tests: the boxes shown since the last call, oldest first; clears the record.
std::vector<ShownBox> TakeShownBoxes();
// Tests: back to the start state (no router, no script, no record, no window
// thread, no shutdown, headless as detected).
void ResetMessageBoxes();

}  // namespace host
