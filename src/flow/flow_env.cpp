/*
 * Keeps the shared flow pointers and environment in function-local statics, built on first call.
 */
#include "flow/flow_env.h"

cFlowCurrent& FlowCurrent() {
  static cFlowCurrent current;
  return current;
}

cFlowEnv& FlowEnv() {
  static cFlowEnv env;
  return env;
}
