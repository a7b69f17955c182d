#pragma once
// The waiting loops of stage play. A message that waits for a key, a game
// wait, an effect or picture the flow waits for, the extra-life notice and the
// ranking table after registration hold the game while the screen stays
// alive. They run nested on the frame thread, right where the game waits for
// them, each with a fresh random context at seed 1, so the game's random
// sequence is bit-identical before and after however long the wait lasts.
//
// Use: scene.SetPauseWait(mode, buttonWait, frames, noGuard); then
// WaitPause(scene). After it returns the game goes on where it was; when it
// returns 0 the program is closing and the caller should leave its command.
class cSceneStage;

// The routine of the pause loop (argument: the play scene). 0 when the
// scene's quit flag was already set on entry (no frame is drawn), else 1.
// Its input is a private copy of the input records: the global ones stay
// untouched, and the ending press sets the scene's key-consumed flag.
unsigned PauseThreadMain(void* scene);
// The routine of the ranking loop (argument: the play scene): the ranking
// table over the frozen play field until button 1; button 4 (bit value 8)
// shows the next kind when the mode has two or more. Always 1.
unsigned RankingThreadMain(void* scene);

// Runs the pause loop over the scene's wait record (thPause); 1 when the wait
// ended, 0 when a close request ended it (WM_CLOSE is then posted again).
int WaitPause(cSceneStage& scene);
// Runs the ranking loop (thRanking); 1 or 0 as WaitPause.
int WaitRanking(cSceneStage& scene);

// True once the program is closing: the scene's quit flag, the close taken
// while a loop ran, or the loop's own quit request. It also raises the
// scene's quit flag.
bool PlayQuitRequested(cSceneStage& scene);
