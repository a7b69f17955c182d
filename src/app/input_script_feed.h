#pragma once
// The --input script playing controller 0: once a frame, before the poll, the
// keys the script holds go into the virtual-key table (and, for joystick
// bindings, into scripted joystick readings), mapped through the key
// configuration exactly as the real keys would be read.
#include <cstdint>
#include <string>

// Loads the script (a host path) and makes it play from the next poll on; the
// real keyboard and joysticks are no longer read. False with a message when
// the file is not a script.
bool StartInputScript(const std::string& hostPath, std::string* error);
// Stops the script; the real devices are read again.
void StopInputScript();
bool InputScriptPlaying();

// Writes the keys the script holds on this poll, then counts the poll.
// Nothing when no script plays.
void FeedInputScript();

// The mapping alone: script key bits (host::ScriptKey) into the tables.
void ApplyScriptKeys(uint32_t keys);
