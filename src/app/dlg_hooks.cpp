/*
 * Fills the hook tables of the shell and of start-up with the dialog functions, then has the
 * dialog script read.
 */
#include "app/dlg_hooks.h"

#include "app/app_init.h"
#include "app/dlg_hook.h"
#include "app/dlg_script.h"
#include "app/file_dlg.h"
#include "app/name_dlg.h"
#include "app/shell_hooks.h"
#include "app/start_dlg.h"

namespace {

int StartChosenStage(const std::string& path) {
  // Looked up at call time, so the hook may be set later; 0 when unset.
  return gAppInitHooks.startFromStageFile ? gAppInitHooks.startFromStageFile(path, 0) : 0;
}

}  // namespace

void InstallDialogHooks() {
  gShellHooks.nameDialog = ServeNameRequest;
  gShellHooks.fileDialog = ServeFileRequest;
  gAppInitHooks.startDialog = RunStartDialog;
  // A startStage set beforehand is kept.
  if (!gFileDlgActions.startStage) gFileDlgActions.startStage = StartChosenStage;
  DialogScriptFromEnvironment();
}
