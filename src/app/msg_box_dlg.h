#pragma once
// The system's message boxes, drawn like every other dialog: with the
// program's own toolkit and the dialog face, over the game frame, so that
// Japanese captions and texts read on any desktop, in a window and in full
// screen. The box is laid out from its text: one line per line of the text,
// long lines wrapped, the buttons centred below.
#include "host/message_box.h"

// Runs the box modally on the window thread (the window exists) and returns
// the button chosen. Enter takes the focused button (the first at the start),
// Escape and a close give the box's default answer.
host::BoxAnswer RunMessageDialog(const host::BoxRequest& request);

// The same box before the game window exists, in a small window of its own
// that holds just the dialog. False (nothing shown) when that window cannot
// be made; the caller answers elsewhere. A termination request or the
// window's close button give the default answer.
bool RunMessageDialogInOwnWindow(const host::BoxRequest& request, host::BoxAnswer* answer);
