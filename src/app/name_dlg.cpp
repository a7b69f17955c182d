/*
 * Lets the user edit a name in a modal box. ServeNameRequest picks the target string and runs the
 * dialog on it; OnInit fills the edit box and OnCommand ends the run. The target must outlive the
 * dialog, which holds only a pointer to it.
 */
#include "app/name_dlg.h"

#include <cassert>

#include "core/ini_setting.h"
#include "app/scene_mgr.h"
#include "records/option_data.h"

NAME_DLG_CLASS* NAME_DLG_CLASS::m_lpInstance = nullptr;
std::string* (*gPlaySceneRankName)(cSceneStage* scene) = nullptr;

NAME_DLG_CLASS::NAME_DLG_CLASS(std::string* name) : DLG_CLASS(kDlgName) {
  assert(m_lpInstance == nullptr && "one name dialog at a time");
  m_lpInstance = this;
  if (name) {
    EDIT_BINDING b;
    b.nId = kEditId;
    b.pText = name;
    b.limits = EditLimits{4, 3, 1, true};
    m_Edits.emplace_back(b);
  }
  // The same place in a window and in full screen: the frame's own coordinates.
  ptSavedPos = {240, 220};
  // 240 + 80 and 220 + 65 put the cursor at (320, 285).
  CurrentDlgHost()->SetCursor(ptSavedPos.x + 80, ptSavedPos.y + 65);
}

NAME_DLG_CLASS::~NAME_DLG_CLASS() {
  if (m_lpInstance == this) m_lpInstance = nullptr;
}

void NAME_DLG_CLASS::OnInit() {
  DLG_CLASS::OnInit();
  for (CTRL_EDIT_CLASS& edit : m_Edits) {
    if (!edit.Bind(this)) continue;
    // Keeps the address of an element of m_Edits, so that vector must not grow afterwards.
    m_Controls.push_back(&edit);
    ToControls();
    SetFocus(kEditId);
    if (DlgItem* it = Item(kEditId)) {
      it->selStart = 0;
      it->selEnd = static_cast<int>(it->text.size());
    }
  }
  if (IniSetting.English) SetItemText(kLabelId, "     Name");
}

void NAME_DLG_CLASS::OnCommand(int id, int code) {
  DLG_CLASS::OnCommand(id, code);
  if (code != BN_CLICKED) return;
  if (id == kIdOk) {
    FromControls();
    End(1);
  } else if (id == kIdCancel) {
    End(0);
  }
}

std::string* NameDialogTarget() {
  // Tested first, so the option record wins even while a play scene exists.
  if (SceneMgr.m_nPlayMode == 5) return &OptionData.m_strName;
  if (lpPlayScene && gPlaySceneRankName) return gPlaySceneRankName(lpPlayScene);
  return nullptr;
}

void ServeNameRequest() {
  NAME_DLG_CLASS dialog(NameDialogTarget());
  dialog.DoModal(0);
}
