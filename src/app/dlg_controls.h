#pragma once
// Control objects that bind one template item to a program variable: a
// check box to an int flag, a radio button to an int that takes the
// button's value, an edit box to a string with length limits, and a static
// text whose caption the program sets. A dialog attaches them in OnInit and
// lists them; FromControl does nothing while the dialog's ToControls runs.
#include <cstdint>
#include <string>
#include <vector>

#include "app/edit_check.h"

class DLG_CLASS;
struct DlgItem;

class CTRL_CLASS {
 public:
  virtual ~CTRL_CLASS() = default;
  virtual void Enable(bool on);
  virtual void ToControl() {}
  virtual void FromControl() {}
  virtual void OnChange() {}
  virtual void OnLeave() {}

  // False when the template has no item with `id` (the control then stays
  // detached and every operation on it does nothing).
  bool Attach(DLG_CLASS* dialog, int id);
  void SetText(const char* cp932);
  DlgItem* Item() const;

  DLG_CLASS* m_pDlg = nullptr;
  int nType = 0;
  int nId = 0;
};

class CTRL_STATIC_CLASS : public CTRL_CLASS {
 public:
  CTRL_STATIC_CLASS() { nType = 0; }
};

class CTRL_CHECK_CLASS : public CTRL_CLASS {
 public:
  CTRL_CHECK_CLASS() { nType = 5; }
  CTRL_CHECK_CLASS(int id, int* flag) : CTRL_CHECK_CLASS() { nBindId = id, m_pFlag = flag; }
  void ToControl() override;
  void FromControl() override;
  int nBindId = 0;
  int* m_pFlag = nullptr;
};

class CTRL_RADIO_CLASS : public CTRL_CLASS {
 public:
  CTRL_RADIO_CLASS() { nType = 6; }
  CTRL_RADIO_CLASS(int id, int* target, int value) : CTRL_RADIO_CLASS() {
    nBindId = id, m_pTarget = target, m_nValue = value;
  }
  void ToControl() override;
  void FromControl() override;
  int nBindId = 0;
  int* m_pTarget = nullptr;
  int m_nValue = 0;
};

// The binding record of an edit, declared before the dialog opens.
struct EDIT_BINDING {
  int nId = 0;
  std::string* pText = nullptr;
  EditLimits limits;
};

class CTRL_EDIT_CLASS : public CTRL_CLASS {
 public:
  CTRL_EDIT_CLASS() { nType = 3; }
  explicit CTRL_EDIT_CLASS(const EDIT_BINDING& b) : CTRL_EDIT_CLASS() { m_Binding = b; }
  // Attaches, shows the bound text and runs the initial check on it.
  bool Bind(DLG_CLASS* dialog);
  void ToControl() override;
  void FromControl() override;
  void OnChange() override;

  EDIT_BINDING m_Binding;
  std::string m_strAccepted;
  bool m_bInitial = false;
  bool m_bChecking = false;
};

// The check box of `id` among `controls`; null (after the debug box and a
// close asked of the main window) when there is none.
CTRL_CHECK_CLASS* FindControl(std::vector<CTRL_CHECK_CLASS>& controls, int id);
