#pragma once
// The start dialog: which renderer draws the game, and whether to ask again
// on later runs, bound to BootData. Start writes "user_data\Boot.dat" and
// returns 1; Cancel or closing returns 0 and writes nothing.
#include <vector>

#include "app/dialog.h"
#include "app/dlg_controls.h"

class START_DLG_CLASS : public DLG_CLASS {
 public:
  START_DLG_CLASS();
  ~START_DLG_CLASS() override;

  static constexpr int kDirect3DId = 1002;
  static constexpr int kDirectDrawId = 1003;
  static constexpr int kNoAskId = 1004;
  static constexpr int kNoteId = 1005;
  static constexpr int kGroupId = 1006;

 protected:
  void OnInit() override;
  void OnCommand(int id, int code) override;

 private:
  std::vector<CTRL_CHECK_CLASS> m_Checks;
  std::vector<CTRL_RADIO_CLASS> m_Radios;
  std::vector<CTRL_STATIC_CLASS> m_Statics;
  static START_DLG_CLASS* m_lpInstance;
};

// Shows the game window over a blank backdrop and runs the start dialog
// (start-up, before the drawing layer exists). 1 for Start, else 0. A
// headless run without a scripted answer keeps the stored choice and gives 1.
int RunStartDialog();
