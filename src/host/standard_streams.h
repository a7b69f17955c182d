#pragma once
// Standard output and error may be a pipe whose reader takes nothing, or a
// terminal stopped with Ctrl-S. A run not asked to end waits on them as any
// tool does; a run asked to end (SIGTERM, SIGINT, SIGHUP) waits no longer
// than the termination deadline that bounds its outputs (host/
// termination_signals.h), whatever it writes there: the frame report, the
// closing words, stdio's last flush. Past the deadline the stream is given
// up, said on standard error where that is not the stream given up, and
// nothing more is written to it; the run then ends by the signal.

namespace host {

// Makes stdio's stdout and stderr write with that bound, with the buffering
// they had. Called at the very start, before anything is written to them.
void BoundStandardStreams();

// Whether standard stream `fd` (1 or 2) was given up past the deadline:
// already said on standard error, for standard output.
bool StandardStreamGivenUp(int fd);

}  // namespace host
