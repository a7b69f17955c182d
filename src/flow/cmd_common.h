#pragma once
// Helpers the executors of the control, warp, presentation and item commands
// share.
#include <string>

#include "flow/flow_loops.h"  // CmdParam

class cChara;
class cFlowCmd;
class cMesWindow;
class cSceneStage;

// Subject 0 the character itself, 1-4 its target slot 0-3 (null when empty).
cChara* CmdSubject(cChara& c, int nSubject);
// Runs the waiting loop the wait record asks for; a close asked for meanwhile
// is asked for again afterwards.
void RunPauseWait(cSceneStage& scene);
// Takes the window at that address out of the scene's list, when it is still
// there.
void RemoveMesWindow(cSceneStage& scene, const cMesWindow* lpWindow);
// "name.ext" -> "name." (only the last dot; Shift-JIS aware, idempotent).
std::string StripStageExtension(const std::string& text);
