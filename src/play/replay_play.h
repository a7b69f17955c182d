#pragma once
// Replays in play: the replay chosen from the title is read once and kept in
// memory (stage, recorder, game state, file version); every restart of its
// playback restores from this copy, so a file changed or removed meanwhile
// cannot end the playback. The two file actions run on the window thread
// while the frame thread waits for them.
#include <string>

// The title's replay choice: reads the file into the stage in play, its
// restorable copy, the recorder and the game state, and keeps the copy for
// the restarts. 0 after the system's message when the file cannot be read;
// nothing then changes and no playback starts.
int LoadReplayForPlayback(const std::string& path);
// F1 or F2 in play: the current (0) or the previous (1) attempt with the game
// state of its start, written atomically. 0 when the file could not be
// written: the reason goes to the report log and the frame thread answers
// with the refusal sound; an earlier file of that name is kept.
int SaveAttemptReplay(const std::string& path, int previous);
// The file version of the replay kept for playback (0 none).
int LoadedReplayVersion();
// Forgets the kept replay.
void ForgetLoadedReplay();
