#pragma once
// Answers for dialogs in runs without a person: a script of events that the
// dialogs take in order, each dialog until it ends. A headless run whose
// script has nothing left closes a dialog at once (a cancel).
//
//   # comment
//   type TEXT        typed text (UTF-8), as the IME would commit it
//   key NAME         enter escape tab space backspace delete left right up
//                    down home end f1..f8, a letter or a digit; prefixes
//                    shift+ ctrl+ alt+ (alt+f4 closes)
//   click X Y        a left click at a frame position
//   dblclick X Y     a double click
//   close            the close button
//
// TW_DIALOG_SCRIPT names a script file (read at start-up).
#include <string>
#include <vector>

#include "host/ui_input.h"

// False with a message naming the line when the text is not a script.
bool ParseDialogScript(const std::string& text, std::vector<host::UiEvent>& out, std::string* error);
// Replaces the pending answers.
void SetDialogScript(std::vector<host::UiEvent> events);
bool DialogScriptLoaded();
// Whether an answer is waiting.
bool DialogAnswerPending();
// The next answer; false when none is left.
bool NextDialogAnswer(host::UiEvent& out);
// Reads TW_DIALOG_SCRIPT when set; false (with a message on standard error)
// when the file cannot be read or parsed.
bool DialogScriptFromEnvironment();
