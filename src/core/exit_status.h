#pragma once
// The process's exit status: 0 after an orderly end, 1 after an orderly end
// caused by an error (a failed start-up, a fatal data error).
void SetErrorExit();
int ExitStatus();
void ResetExitStatus();

// The orderly shutdown because of an error: exit status 1, then the close
// request every layer uses.
void CloseOnError();
