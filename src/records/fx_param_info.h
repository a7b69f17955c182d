#pragma once
// One row of a parameter-descriptor table (effect and shot parameters):
// the editor's label, then minimum, maximum and default. A parameter a kind
// does not use has an empty label and 0, 0, 0.
#include <cstdint>

struct cFxParamInfo {
  const char* szLabel;
  int16_t nMin;
  int16_t nMax;
  int16_t nDefault;
};
