#pragma once
// The start-up loader: runs once on the window thread after the hidden main
// window exists and before the game thread starts. False after a failure
// (already reported); the run then ends through AppEnd.
bool AppInit(const char* commandLine, int showCode);
