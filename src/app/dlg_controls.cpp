/*
 * Carries values between dialog items and the program variables bound to them. A control finds its
 * item by id on each use, so a missing item turns the operation into nothing. Reading back stops
 * while the dialog's bUpdating is set, so a half-finished update cannot overwrite the variables.
 * Edit text also goes through CheckEdit on each change, together with the text accepted last time.
 */
#include "app/dlg_controls.h"

#include <algorithm>

#include "core/exit_status.h"
#include "app/dialog.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "ja_text.h"

bool CTRL_CLASS::Attach(DLG_CLASS* dialog, int id) {
  m_pDlg = dialog;
  nId = id;
  return Item() != nullptr;
}

DlgItem* CTRL_CLASS::Item() const { return m_pDlg ? m_pDlg->Item(nId) : nullptr; }

void CTRL_CLASS::Enable(bool on) {
  if (DlgItem* it = Item()) it->enabled = on;
}

void CTRL_CLASS::SetText(const char* cp932) {
  if (m_pDlg) m_pDlg->SetItemText(nId, cp932 ? cp932 : "");
}

void CTRL_CHECK_CLASS::ToControl() {
  if (DlgItem* it = Item(); it && m_pFlag) it->checked = *m_pFlag ? 1 : 0;
}

void CTRL_CHECK_CLASS::FromControl() {
  if (!m_pDlg || m_pDlg->bUpdating) return;
  if (DlgItem* it = Item(); it && m_pFlag) *m_pFlag = it->checked;
}

void CTRL_RADIO_CLASS::ToControl() {
  if (DlgItem* it = Item(); it && m_pTarget) it->checked = *m_pTarget == m_nValue ? 1 : 0;
}

void CTRL_RADIO_CLASS::FromControl() {
  if (!m_pDlg || m_pDlg->bUpdating) return;
  // Only the checked button writes, so several buttons can share one target: with values 0, 1 and
  // 2 and the second one checked, just 1 is stored.
  if (DlgItem* it = Item(); it && m_pTarget && it->checked) *m_pTarget = m_nValue;
}

bool CTRL_EDIT_CLASS::Bind(DLG_CLASS* dialog) {
  if (!Attach(dialog, m_Binding.nId)) return false;
  const std::string text = m_Binding.pText ? *m_Binding.pText : std::string();
  if (DlgItem* it = Item()) {
    it->text = text;
    it->selStart = it->selEnd = 0;
  }
  m_strAccepted = text;
  m_bInitial = true;
  // With m_bInitial set, OnChange keeps the selection set above, merely clamped to the checked
  // text, instead of taking the one CheckEdit returns.
  OnChange();
  m_bInitial = false;
  return true;
}

void CTRL_EDIT_CLASS::ToControl() {
  if (m_Binding.pText) SetDlgItemStr(m_pDlg, nId, *m_Binding.pText);
}

void CTRL_EDIT_CLASS::FromControl() {
  if (!m_pDlg || m_pDlg->bUpdating || !m_Binding.pText) return;
  // The + 1 makes up for GetDlgItemStr keeping maxChars - 1 bytes: a limit of 20 passes 21 and 20
  // bytes survive.
  if (Item()) GetDlgItemStr(m_pDlg, nId, *m_Binding.pText, EditReadLimit(m_Binding.limits) + 1);
}

void CTRL_EDIT_CLASS::OnChange() {
  if (m_bChecking) return;
  DlgItem* it = Item();
  if (!it) return;
  m_bChecking = true;
  EditState now{it->text, it->selStart, it->selEnd};
  EditState out = CheckEdit(now, m_strAccepted, m_Binding.limits, m_bInitial, it->lastBackspace);
  it->text = out.text;
  if (!m_bInitial) {
    it->selStart = out.selStart;
    it->selEnd = out.selEnd;
  } else {
    const int n = static_cast<int>(it->text.size());
    it->selStart = std::min(it->selStart, n);
    it->selEnd = std::min(it->selEnd, n);
  }
  m_strAccepted = out.text;
  m_bChecking = false;
}

CTRL_CHECK_CLASS* FindControl(std::vector<CTRL_CHECK_CLASS>& controls, int id) {
  for (CTRL_CHECK_CLASS& c : controls) {
    if (c.nBindId == id) return &c;
  }
  ErrorExit(ja::DlgControlMissing, static_cast<unsigned>(id));
  return nullptr;
}
