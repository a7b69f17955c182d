#pragma once
// The keyboard copies of an active dialog. The focused control always gets
// every key; the dialog gets a copy by these rules: Tab gives none, Enter
// during an IME composition gives none, Space, the arrows, Delete and F1-F8
// without a composition go at once (as the dialog-key message, which the
// dialog turns into a key-down), every other key-down is posted as a
// key-down and every key-up as a key-up.
#include <cstdint>

class DLG_CLASS;

enum class HookCopy : uint8_t {
  None,
  DialogKey,  // WM_USER+1000, handled at once as a key-down
  KeyDown,    // a posted key-down
  KeyUp,      // a posted key-up
};

class cHook {
 public:
  // Makes `dialog` the target of the copies; cannot fail.
  int Hook(DLG_CLASS* dialog, int bModeless);
  // The keys of Space, the arrows, Delete and F1-F8.
  static int IsDialogKey(uint32_t vk);
  // The copy a key event gives, updating the Ctrl-held flag.
  static HookCopy Route(uint32_t vk, bool keyUp, bool composing);
  // Forgets every target and the Ctrl flag (program end).
  static void Unhook();
  static bool CtrlHeld();

  DLG_CLASS* m_pDialog = nullptr;
  int m_bModeless = 0;
};
