#include "app/start_dlg.h"

#include <cassert>

#include "core/exit_status.h"
#include "app/boot_data.h"
#include "app/dlg_script.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "host/cp932.h"
#include "host/window.h"
#include "ja_text.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/user_file.h"

START_DLG_CLASS* START_DLG_CLASS::m_lpInstance = nullptr;

START_DLG_CLASS::START_DLG_CLASS() : DLG_CLASS(kDlgStart) {
  assert(m_lpInstance == nullptr && "one start dialog at a time");
  m_lpInstance = this;
  m_Checks.emplace_back(kNoAskId, &BootData.bNoAsk);
  m_Radios.emplace_back(kDirect3DId, &BootData.nDirect3D, 1);
  m_Radios.emplace_back(kDirectDrawId, &BootData.nDirect3D, 0);
  m_Statics.emplace_back();
  m_Statics.back().nId = kNoteId;
  // Centred on the frame; the cursor lands on Start.
  ptSavedPos = {320 - 187, 240 - 136};
  CurrentDlgHost()->SetCursor(static_cast<int>(ptSavedPos.x + 181.9), static_cast<int>(ptSavedPos.y + 198.9));
}

START_DLG_CLASS::~START_DLG_CLASS() {
  if (m_lpInstance == this) m_lpInstance = nullptr;
}

void START_DLG_CLASS::OnInit() {
  DLG_CLASS::OnInit();
  SetTitle(SystemData.m_strTitle);
  for (CTRL_RADIO_CLASS& r : m_Radios) {
    if (r.Attach(this, r.nBindId)) m_Controls.push_back(&r);
  }
  for (CTRL_CHECK_CLASS& c : m_Checks) {
    if (c.Attach(this, c.nBindId)) m_Controls.push_back(&c);
  }
  for (CTRL_STATIC_CLASS& s : m_Statics) {
    if (s.Attach(this, s.nId)) m_Controls.push_back(&s);
  }
  ToControls();
  if (IniSetting.English) {
    SetItemText(kGroupId, "Drawing mode");
    SetItemText(kIdOk, "Start");
    SetItemText(kIdCancel, "Cancel");
    CTRL_STATIC_CLASS* note = nullptr;
    for (CTRL_STATIC_CLASS& s : m_Statics) {
      if (s.nId == kNoteId) note = &s;
    }
    if (note) {
      note->SetText("Configure the detail settings at \"System.ini\".");
    } else {
      ErrorExit(ja::DlgControlMissing, static_cast<unsigned>(kNoteId));
    }
    if (CTRL_CHECK_CLASS* box = FindControl(m_Checks, kNoAskId)) box->SetText("Do not ask this dialog again");
  }
}

void START_DLG_CLASS::OnCommand(int id, int code) {
  DLG_CLASS::OnCommand(id, code);
  if (code != BN_CLICKED) return;
  if (id == kIdOk) {
    FromControls();
    // A failed write is not reported: the choice still holds for this run.
    SaveUserFile(BootData, DataPathTable[kPathBoot]);
    End(1);
  } else if (id == kIdCancel) {
    End(0);
  }
}

int RunStartDialog() {
  // A run without a person and without an answer for the dialog starts with
  // the stored choice, as if the dialog were not to be shown (nothing is written).
  if (host::Headless() && CurrentDlgHost() == WindowDlgHost() && !DialogAnswerPending()) return 1;
  if (MainWindowExists()) {
    // The dialog's host window carries the game's title and keeps its size;
    // the screen mode chosen later decides whether it may be resized.
    MainWindow()->SetTitle(host::Cp932ToUtf8(SystemData.m_strTitle));
    MainWindow()->SetResizable(false);
    MainWindow()->Show();
  }
  START_DLG_CLASS dialog;
  return dialog.DoModal(0) == 1 ? 1 : 0;
}
