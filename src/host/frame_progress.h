#pragma once
// How far a run got, for whoever watches it from outside (the test harness):
// when TW_PROGRESS_FILE names a file, the number of frames presented so far
// is kept at its start, rewritten after every frame. A watcher tells a run
// that is slow from one that hangs by whether the number still grows.

namespace host {

// Called after each presented frame; does nothing without TW_PROGRESS_FILE.
void PublishFrameProgress(long frames);

}  // namespace host
