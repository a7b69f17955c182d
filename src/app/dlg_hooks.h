#pragma once
// Puts the dialogs into the shell: the name and file requests of the window
// thread and the start dialog of start-up. Also reads the scripted
// dialog answers (TW_DIALOG_SCRIPT).
void InstallDialogHooks();
