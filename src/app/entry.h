#pragma once
// The player's run on the window thread (the main thread): logs, the single
// instance, the window, start-up, the game thread, the window thread's loop
// and the orderly end. Returns the exit status (0 or 1).
#include "app/app_options.h"

int AppMain(const AppOptions& options);

// What AppMain needs installed by the layers above the shell: null when all is
// there, else what is missing (AppMain then reports it and returns 1 before
// anything starts).
const char* MissingStartHook();

// Releases everything start-up acquired, in order; safe after a partial start.
void AppEnd();

// One pass of the window thread's own work outside its queue: SDL events,
// termination signals, the newest frame. Modal loops call it too; it returns
// false once a close is waiting, so that a dialog can end with 0 and let the
// close be handled at the top of the loop.
bool PumpWindowThread();
