#pragma once
// SIGTERM, SIGINT and SIGHUP become the orderly shutdown: the handlers only
// raise a flag, and the window thread turns it into a posted close. Once
// that end is over, the process ends by the signal that asked for it
// (EndBySignalIfAsked), as careful tools do, so that a calling shell knows:
// a script's loop stops at Ctrl-C, and `player && next` does not go on.
namespace host {

// Installed without SA_RESTART: a call blocked in the system (an open of a
// FIFO given for an output, a write to a full pipe) returns EINTR, so the
// request is seen and the run ends in order. Loops that retry on EINTR stop
// retrying once TerminationRequested() says so. A signal that was ignored
// when the program started stays ignored (a run under nohup keeps running
// when its terminal closes; a shell's background job is not stopped by the
// terminal's Ctrl-C).
void InstallTerminationSignals();
// True once per received signal burst: the flag is cleared by the call.
bool TakeTerminationRequest();
// Whether a request is waiting, leaving it for TakeTerminationRequest.
bool TerminationRequested();
// Raises the request as a signal would, without allocating: the close of a
// run that has no memory left to post one. Not counted as a signal seen.
void RaiseTerminationRequest();
// Whether a request came at any time in this run (never cleared): a wait on
// an output that starts after the window thread took the request still sees
// that the run is ending.
bool TerminationSeen();
// The first of those signals the run received (SIGTERM, SIGINT, SIGHUP), or 0.
int TerminationSignal();
// Ends the process by TerminationSignal(), its default action restored, once
// standard output and error are flushed (within the termination deadline);
// where the signal cannot end it (the first process of a PID namespace), it
// exits with 128 + the signal's number. Returns (doing nothing) when no
// signal came. Called last, when the orderly end has said all it had to.
void EndBySignalIfAsked();

// The moment the run was asked to end, in CLOCK_MONOTONIC milliseconds (never
// 0): the first termination signal, or RaiseTerminationRequest. An end that
// comes with no request (a frame thread's own quit) has no such moment; the
// first caller that sees that end marks it here. One moment for the process,
// never moved once set, so that every wait it bounds ends by the same time.
long long TerminationMomentMs();
// CLOCK_MONOTONIC in milliseconds, the clock of that moment.
long long MonotonicMs();
// How long after that moment a wait may go on, whatever it waits for (an
// output's reader, a standard stream that takes nothing): one deadline for
// the whole process.
constexpr long long kTerminationGraceMs = 1000;

// A reader of an output pipe that goes away, or a file that reaches the
// file-size limit (ulimit -f), must not end the player by a signal: the
// write fails (EPIPE, EFBIG) and says so instead. Inherited by children.
void IgnoreWriteSignals();

}  // namespace host
