#pragma once
// Loop commands are unrolled when a flow is given to a character: the
// commands a loop repeats are copied in place, so no loop is left at run time.
#include <vector>

#include "records/containers.h"
#include "records/flow_unroll.h"

class cCharaDef;
class cFlowCmd;

// Unrolls the first loop command. 0 when there is none.
int ExpandFirstLoop(cVector<cFlowCmd>& v);
// Unrolls every loop, outermost first, with work linear in the commands it
// copies (a few times the limit at most, whatever the input). Always 0. When the calling thread is asked
// to quit meanwhile, the loops not yet reached are dropped unrepeated.
int ExpandAllLoops(cVector<cFlowCmd>& v);
// Unrolls the flows of palette or placed definitions in place, once, so the
// characters made from them copy a finished flow instead of unrolling their
// own (unrolling a flow that has no loop left changes nothing).
void ExpandDefinitionLoops(std::vector<cCharaDef>& v);

// Parameter i of a command through the checked access (a report and element
// 0 for a missing one; 0 when the command has no parameters at all).
int CmdParam(const cFlowCmd& cmd, int i);
