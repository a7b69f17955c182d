#include "flow/arrange.h"

#include "flow/flow_run.h"

void ApplyArrangeList(cFlowCmd& cmd, cChara* lpChara, cFlowRun* lpRun) {
  // Applying arrangement entries comes with the arrangement command; until
  // then queued entries are dropped by the caller without effect.
  (void)cmd, (void)lpChara, (void)lpRun;
}

void InitArrangeTable() {
  // The parameter-range table is built with the arrangement command.
}
