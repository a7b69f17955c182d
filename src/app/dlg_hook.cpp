/*
 * Sorts key events into the copies a dialog gets and tracks Ctrl along the way. The Ctrl flag is
 * shared by all cHook objects; Route sets and clears it as events pass, and Unhook resets it.
 */
#include "app/dlg_hook.h"

#include "host/virtual_keys.h"

namespace {
bool gCtrlHeld = false;  // window thread only
constexpr uint32_t kVkF8 = host::kVkF1 + 7;

bool IsCtrl(uint32_t vk) { return vk == host::kVkControl || vk == host::kVkLControl || vk == host::kVkRControl; }
}  // namespace

int cHook::Hook(DLG_CLASS* dialog, int bModeless) {
  m_pDialog = dialog;
  m_bModeless = bModeless;
  return 1;
}

int cHook::IsDialogKey(uint32_t vk) {
  switch (vk) {
    case host::kVkSpace:
    case host::kVkLeft:
    case host::kVkUp:
    case host::kVkRight:
    case host::kVkDown:
    case host::kVkDelete:
      return 1;
    default:
      return vk >= host::kVkF1 && vk <= kVkF8;
  }
}

HookCopy cHook::Route(uint32_t vk, bool keyUp, bool composing) {
  if (keyUp) {
    if (IsCtrl(vk)) gCtrlHeld = false;
    return HookCopy::KeyUp;
  }
  if (vk == host::kVkReturn) return composing ? HookCopy::None : HookCopy::KeyDown;
  if (vk == host::kVkTab) return HookCopy::None;
  // During a composition these keys fall through to the plain KeyDown copy, so an arrow used
  // inside the IME is not handled at once.
  if (!composing && IsDialogKey(vk)) return HookCopy::DialogKey;
  if (IsCtrl(vk)) gCtrlHeld = true;
  return HookCopy::KeyDown;
}

void cHook::Unhook() { gCtrlHeld = false; }

bool cHook::CtrlHeld() { return gCtrlHeld; }
