#pragma once
// SIGTERM and SIGINT become the orderly shutdown: the handlers only raise a
// flag, and the window thread turns it into a posted close.
namespace host {

void InstallTerminationSignals();
// True once per received signal burst: the flag is cleared by the call.
bool TakeTerminationRequest();

}  // namespace host
