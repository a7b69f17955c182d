#pragma once
// The files the command line asks a run to write: screenshots and the
// recording. Each may be a pipe (host/output_file.h); what went wrong is told
// on standard error, naming the file. A failed output makes the exit status
// 1, and so does one given up because its reader took nothing for seconds,
// and one the run never came to make (a frame it never showed); one given up
// because the run was asked to end does not. A run that ended in an error
// publishes none of the outputs it was still to finish: they are failed
// outputs, and the names keep what they held.
#include <string>
#include <utility>
#include <vector>

#include "host/output_file.h"

void TellOutputOutcome(const host::OutputOutcome& outcome);
// Said once when an output is a FIFO with no reader yet, so that the wait is
// not taken for a hang.
void TellWaitingForReader(const std::string& file);
// The last presented frame as a PNG file; `ending` says when a wait on the
// file is to be given up (host::RunEnding on a frame thread).
// Not written when the run has ended in an error.
// Not written either after a start-up that the run's end cut short
// (MarkStartUpCut): what it shows is no picture of the game.
void SaveShownFrame(const std::string& file, host::EndingCheck ending);
// Whether the run was asked to end before its start-up finished: set once
// the start-up is over, for the screenshots that follow.
void MarkStartUpCut(bool cut);
// At the end: each (frame, file) shot of --screenshot-at whose frame came
// after the last one shown (`shown` frames), named with why it was not
// written.
void TellShotsNotTaken(const std::vector<std::pair<long, std::string>>& shots, long shown);
// The recording's end: finished, or dropped when the run ended in an error.
// `whole` when every frame the run was asked for (--frames) was recorded:
// a termination request that came after them cut nothing.
void EndRecording(bool whole);
