#pragma once
// The name entry dialog: at most three characters (a double-byte character
// counts one) typed into the string the edit box is bound to; OK writes it,
// closing leaves it as it was. Escape does nothing.
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/dlg_controls.h"

class cSceneStage;

class NAME_DLG_CLASS : public DLG_CLASS {
 public:
  // `name` null: no edit box is bound and OK changes nothing.
  explicit NAME_DLG_CLASS(std::string* name);
  ~NAME_DLG_CLASS() override;

  static constexpr int kEditId = 1003;
  static constexpr int kLabelId = 1007;

 protected:
  void OnInit() override;
  void OnCommand(int id, int code) override;

 private:
  std::vector<CTRL_EDIT_CLASS> m_Edits;
  static NAME_DLG_CLASS* m_lpInstance;
};

// The play scene's ranking name (the stage-play layer fills it in).
extern std::string* (*gPlaySceneRankName)(cSceneStage* scene);

// The string the dialog binds now: the option record's name in the options
// scene (play mode 5), else the play scene's ranking name, else none.
std::string* NameDialogTarget();

// The window request for the name: builds, runs and deletes the dialog.
void ServeNameRequest();
