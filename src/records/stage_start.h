#pragma once
// The records' part of every stage start: the stage in play rebuilt from the
// loaded copy, its hit values derived, the carried status given to the hero,
// and the progress record prepared for a retry. Stage play seeds its
// generator, requests the music and places the hero around it.
class cStageData;
class cSaveData;

// With bLoadStage, `stage` takes the restorable parts of `org` (header and
// text, layers, names, areas, rank kinds). Then SetHitLevel with its level;
// when the stage carries in, the carried status of player 0 goes into the
// hero's placed definition, the stage and the lives; with bResetCounters
// (replay playback, a test play from the editor) the stage counters are
// reset; the retry snapshot is taken. Returns the hero's index or -1.
int PrepareStageStart(cStageData& stage, const cStageData& org, cSaveData& save, int bLoadStage, int bResetCounters);
