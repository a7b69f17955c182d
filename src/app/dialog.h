#pragma once
// The dialog framework: a modal dialog made from a template table, drawn by
// the program over the game frame (a blank backdrop before the first frame)
// and driven by keys, typed text and the mouse. The window thread runs it;
// whoever asked waits in its send meanwhile.
//
// A derived dialog binds control objects (dlg_controls.h) to its variables
// in OnInit, shows them with ToControls, and reads them back with
// FromControls when the user confirms. DoModal returns the value given to
// End: 1 means confirmed, anything else is a cancel.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dlg_hook.h"
#include "core/message_box.h"  // IDCANCEL: what Escape asks for; no dialog handles it
#include "host/ui_input.h"
#include "resources/dialog_templates.h"

class CTRL_CLASS;
class DLG_CLASS;

// Notification codes of a command.
constexpr int BN_CLICKED = 0;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int EN_UPDATE = 0x400;


struct DlgPoint {
  int x = 0;
  int y = 0;
  bool operator==(const DlgPoint&) const = default;
};

// The mouse record: position in client coordinates, the update mask, and the
// held, pressed and released states of both buttons.
struct MOUSE_STATE {
  explicit MOUSE_STATE(int mask = 7) : nMask(mask) {}
  int x = 0, y = 0;
  int nMask = 7;
  int bLeft = 0, bRight = 0, bLeftPush = 0, bRightPush = 0, bLeftRelease = 0, bRightRelease = 0;
  // The button fields from the held states now; pressed and released latch
  // against the previous held states (kept per module, as every record shares them).
  void Update(int mask, bool left, bool right);
};

// A stored position clamped into an area of areaW x areaH: an edge that
// reaches or crosses the far side is pulled back until it touches, a
// negative coordinate becomes 0.
DlgPoint ClampIntoArea(DlgPoint p, int width, int height, int areaW, int areaH);

// The run-time state of one template item.
struct DlgItem {
  const DlgItemTemplate* tpl = nullptr;
  int x = 0, y = 0, w = 0, h = 0;  // pixels, client coordinates
  std::string text;                // CP932
  int checked = 0;
  bool enabled = true;
  // Edits: selection (byte offsets), the composition preview (UTF-8), and
  // whether the last change came from Backspace.
  int selStart = 0, selEnd = 0;
  std::string composition;
  bool lastBackspace = false;
  // Lists: rows (CP932), the selected row (-1: none), the first row shown.
  std::vector<std::string> rows;
  int selRow = -1;
  int topRow = 0;
};

// Where a modal dialog takes its events and shows itself.
class cDlgHost {
 public:
  virtual ~cDlgHost() = default;
  virtual void Begin(DLG_CLASS&) {}
  virtual void Finish(DLG_CLASS&) {}
  // Appends the next events; false when the dialog must end at once with 0
  // (a close is pending, or a run without a person has no answer left).
  virtual bool Wait(DLG_CLASS& dialog, std::vector<host::UiEvent>& out) = 0;
  virtual void Show(const DLG_CLASS& dialog) = 0;
  // Moves the mouse cursor to a frame position.
  virtual void SetCursor(int, int) {}
};

// The host modal dialogs use; null restores the window thread's own.
void SetDlgHost(cDlgHost* host);
cDlgHost* CurrentDlgHost();
cDlgHost* WindowDlgHost();
// True while a dialog runs modally (keys then belong to it).
bool DialogActive();
// Wall time the outermost modal loops have run so far, the one running
// included, in nanoseconds: the time spent waiting for a person. A requester
// that reads it before and after its wait knows how much of the wait was a
// person's (thread-safe).
uint64_t ModalWallNs();

class DLG_CLASS {
 public:
  explicit DLG_CLASS(int nResourceId);
  // A dialog from a template made at run time (kept alive by the caller).
  explicit DLG_CLASS(const DlgTemplate* pTemplate);
  virtual ~DLG_CLASS();
  DLG_CLASS(const DLG_CLASS&) = delete;
  DLG_CLASS& operator=(const DLG_CLASS&) = delete;

  // Runs the dialog until End; 0 at once when it already runs.
  int DoModal(int flags = 0);
  void End(int result);
  bool HasWindow() const { return m_bOpen; }
  bool Ended() const { return m_bEnded; }

  void ToControls();
  void FromControls();

  // A command (a button, a control's notification). 0 without effect when
  // another command is still being handled.
  int Command(int id, int code);
  // The close button or Alt+F4: End(0).
  void Close();

  // One event of the window, as the modal loop hands it over.
  void HandleEvent(const host::UiEvent& e);
  // Draws the dialog into a 640 x 480 ARGB picture (alpha 0 elsewhere).
  void Render(std::vector<uint32_t>& overlay) const;

  // Items of the template; null when the template lacks the id.
  DlgItem* Item(int id);
  const DlgItem* Item(int id) const;
  void SetItemText(int id, std::string_view cp932);
  void SetFocus(int id);
  int Focus() const { return m_nFocus; }
  void SetTitle(std::string_view cp932) { m_strTitle = cp932; }
  const std::string& Title() const { return m_strTitle; }
  const DlgTemplate* Template() const { return m_pTemplate; }
  bool Composing() const;

  // Geometry: the window's top-left in the frame, its size with the frame,
  // and the frame thickness.
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int FrameLeft() const { return kDlgFrame; }
  int FrameTop() const { return kDlgFrame + (m_pTemplate && m_pTemplate->caption ? kDlgCaption : 0); }
  // Clamps the stored position into the frame and moves there; without a
  // stored position the dialog is centred.
  void Place(int areaW = 640, int areaH = 480);
  // The mouse record from a frame position: 0 and unchanged when the point
  // lies outside the client area.
  int UpdateMouse(int frameX, int frameY, bool bForce, bool left, bool right);

  DlgPoint ptSavedPos{-1000, -1000};
  DlgPoint ptPos;
  int nResult = 0;
  int bUpdating = 0;
  int bCommandBusy = 0;
  std::vector<CTRL_CLASS*> m_Controls;
  cHook m_Hook;
  MOUSE_STATE msCur{7};
  MOUSE_STATE msPrev{7};
  int nCommandsRun = 0;  // commands that reached OnCommand (tests)

 protected:
  // Every derived OnInit calls this first: control list emptied, placed,
  // hooked, mouse record taken.
  virtual void OnInit();
  // Every derived OnCommand calls this first: routes edit notifications.
  virtual void OnCommand(int id, int code);
  // The key copies the hook hands over; nothing uses them.
  virtual void OnKey(uint32_t, bool) {}

 private:
  void Open();
  void MoveFocus(bool back);
  void KeyDown(const host::UiEvent& e);
  void TypeText(const std::string& utf8);
  void EditKey(DlgItem& it, const host::UiEvent& e);
  void ReplaceSelection(DlgItem& it, const std::string& cp932, bool backspace);
  void SelectRadio(DlgItem& it);
  void ListKey(DlgItem& it, uint32_t vk);
  void Click(DlgItem& it, const host::UiEvent& e);
  DlgItem* HitTest(int frameX, int frameY);

  const DlgTemplate* m_pTemplate = nullptr;
  std::vector<DlgItem> m_vItems;
  std::string m_strTitle;
  int m_nFocus = 0;
  int m_nPressed = 0;  // the button under a held left button
  bool m_bOpen = false;
  bool m_bEnded = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

// The text of control `id` to and from a string. Reading keeps at most
// `maxChars` - 1 bytes (`maxChars` is at most 5,120) and nothing after a NUL;
// a missing control reads as "". Setting returns 0 when the control is missing.
void GetDlgItemStr(DLG_CLASS* dlg, int id, std::string& out, int maxChars);
int SetDlgItemStr(DLG_CLASS* dlg, int id, const std::string& text);
