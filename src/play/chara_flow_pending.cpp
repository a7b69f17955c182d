// Stand-ins for the flow operations on a character until the flow code
// defines them: a character without running flows stands still.
#include "flow/flow_run.h"
#include "play/chara.h"
#include "records/flow.h"

int cChara::SetFlows(cVector<cFlow>& flows, int, int) {
  m_vFlowRun.clear();
  m_vFlowRun.resize(flows.size());
  return static_cast<int>(flows.size());
}
void cChara::SetAnimeSet(int16_t, int) {}
void cChara::StartFlowAnimes() {}
void cChara::StartFlowsByTrigger(int, cChara*, int) {}
void cChara::StartFlowsOnTrigger(int) {}
int cChara::StepFlows(int) { return 0; }
void cChara::EndFlowChanges() {}
void cChara::ReindexFlows() {}
