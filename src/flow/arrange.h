#pragma once
// Arrangements: pending changes a "アレンジ" command queues for the next
// command of its flow, bounded by the parameter-range table of the 40
// command types.
class cChara;
class cFlowCmd;
class cFlowRun;

// Applies the flow run's pending arrangements to the command (nothing
// without a flow run).
void ApplyArrangeList(cFlowCmd& cmd, cChara* lpChara, cFlowRun* lpRun);

// Builds the parameter-range table (installed as the start-up hook).
void InitArrangeTable();
