#pragma once
// "user_data\Boot.dat": the renderer the user chose in the start dialog and
// whether the dialog may be skipped on later runs. Read once at start-up when
// System.ini leaves the choice to the user; written only by the dialog's
// Start button.
#include <cstdint>

#include "records/record.h"

class cBootData : public cRecord {
 public:
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t nDirect3D = 1;  // 1 Direct3D, 0 DirectDraw
  int32_t bNoAsk = 0;     // 1: do not show the start dialog again
};

extern cBootData BootData;
