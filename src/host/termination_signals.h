#pragma once
// SIGTERM and SIGINT become the orderly shutdown: the handlers only raise a
// flag, and the window thread turns it into a posted close.
namespace host {

// Installed without SA_RESTART: a call blocked in the system (an open of a
// FIFO given for an output, a write to a full pipe) returns EINTR, so the
// request is seen and the run ends in order. Loops that retry on EINTR stop
// retrying once TerminationRequested() says so.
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

// The moment the run was asked to end, in CLOCK_MONOTONIC milliseconds (never
// 0): the first SIGTERM or SIGINT, or RaiseTerminationRequest. An end that
// comes with no request (a frame thread's own quit) has no such moment; the
// first caller that sees that end marks it here. One moment for the process,
// never moved once set, so that every wait it bounds ends by the same time.
long long TerminationMomentMs();
// CLOCK_MONOTONIC in milliseconds, the clock of that moment.
long long MonotonicMs();

// A reader of an output pipe that goes away, or a file that reaches the
// file-size limit (ulimit -f), must not end the player by a signal: the
// write fails (EPIPE, EFBIG) and says so instead. Inherited by children.
void IgnoreWriteSignals();

}  // namespace host
