#pragma once
// "Close the program": the one way every layer asks for the orderly shutdown
// (the system posts WM_CLOSE to its main window). Safe from any thread, and
// before the window exists: a request made early is kept and delivered when the
// window thread installs its handler.
#include <functional>

namespace host {

void RequestClose();

// Whether the run is ending for the calling thread: a termination signal
// came, or the thread's queue was asked to quit. Long loads (pictures, the
// sound table) look at it between files and every few MB; what they give up
// for it is no error and is not told.
bool RunEnding();

// Number of close requests made so far in this process (tests read it).
int CloseRequestCount();

// The window thread installs the delivery of the request (posting WM_CLOSE to
// its own queue). Pending requests are delivered at once. nullptr uninstalls.
void SetCloseHandler(std::function<void()> handler);

}  // namespace host
