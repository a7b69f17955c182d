#pragma once
// The process's exit status: 0 after an orderly end, 1 after an orderly end
// caused by an error (a failed start-up, a fatal data error).
void SetErrorExit();
// Status 1 for an output of the run (a screenshot, the recording) that could
// not be written: the run itself went well, and its other outputs stand.
void SetOutputErrorExit();
int ExitStatus();
// Whether the run itself ended in an error (SetErrorExit, not an output's
// failure): what it was still to write is then a failed output too.
bool RunEndedInError();
void ResetExitStatus();

// The orderly shutdown because of an error: exit status 1, then the close
// request every layer uses.
void CloseOnError();
