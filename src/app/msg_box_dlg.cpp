/*
 * Builds a message box from a request and runs it as a modal dialog, either over the main window
 * or in a window of its own. The text is converted to CP932, wrapped and laid out into a dialog
 * template, and the dialog class turns the clicked button into the answer. Both entry functions
 * share these steps and give the default answer when the dialog ends with a result other than 1.
 * The second one also swaps in its own dialog host while the dialog runs.
 */
#include "app/msg_box_dlg.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/dlg_render.h"
#include "app/dlg_script.h"
#include "core/ini_setting.h"
#include "app/main_window.h"
#include "core/text.h"
#include "host/cp932.h"
#include "host/sleep.h"
#include "host/termination_signals.h"
#include "host/ui_input.h"
#include "host/window.h"
#include "ja_text.h"

namespace {

constexpr int kMargin = 12;       // pixels around the text
constexpr int kLineHeight = 16;
constexpr int kButtonW = 80;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 560;
constexpr int kMaxLines = 22;
// Text lines take ids from 100 up, clear of the button ids, which OnCommand compares.
constexpr int kFirstLineId = 100;

// Pixels to dialog units, rounded up so that nothing shrinks on the way back.
int PixelToDluX(int px) { return (px * 222 + 367) / 368; }
// Adding 247, one less than the divisor, makes the integer division round up: 23 pixels give 4180
// / 248 = 16 units, where 3933 / 248 would give 15.
int PixelToDluY(int px) { return (px * 171 + 247) / 248; }

// UTF-8 to CP932 character by character: a character CP932 cannot hold
// shows as '?' instead of losing the whole text.
std::string ToCp932(const std::string& utf8) {
  std::string out;
  if (host::Utf8ToCp932(utf8, out)) return out;
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the sequence length: 0xE3 >> 4 is 14, so 3 bytes. A byte that fits no
    // pattern counts as 1, so the loop still moves on, and substr cuts short a sequence that the
    // end of the text breaks off.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::string one;
    if (host::Utf8ToCp932(std::string_view(utf8).substr(i, n), one)) out += one;
    else out += '?';
    i += n;
  }
  return out;
}

// The text's lines, each wrapped at kMaxTextWidth pixels between characters.
std::vector<std::string> Lines(const std::string& cp932) {
  std::vector<std::string> lines;
  std::string cur;
  auto flush = [&] {
    lines.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < cp932.size();) {
    // A two-byte character is taken whole, so that wrapping cannot split it.
    size_t n = i + 1 < cp932.size() && IsSjisPair(cp932.c_str() + i) ? 2 : 1;
    // CR is dropped and LF alone breaks the line, so CR LF gives one break.
    if (cp932[i] == '\r') {
      ++i;
      continue;
    }
    if (cp932[i] == '\n') {
      flush();
      ++i;
      continue;
    }
    std::string next = cur + cp932.substr(i, n);
    // The test for an empty line keeps a single character wider than the limit from pushing a
    // blank line ahead of itself.
    if (!cur.empty() && DialogTextWidth(next) > kMaxTextWidth) {
      flush();
      next = cp932.substr(i, n);
    }
    cur = std::move(next);
    i += n;
  }
  // The last line is pushed even when empty, so there is at least one line, and a text ending in
  // LF gets a blank one. Lines past kMaxLines are dropped.
  flush();
  if (lines.size() > static_cast<size_t>(kMaxLines)) lines.resize(kMaxLines);
  return lines;
}

struct Button {
  int id;
  host::BoxAnswer answer;
  const char* label;
};

// The order here is the order on the box from left to right, and the first button becomes the
// default one.
std::vector<Button> ButtonsOf(host::BoxButtons buttons) {
  const bool en = IniSetting.English != 0;
  const Button ok{IDOK, host::BoxAnswer::Ok, "OK"};
  const Button yes{IDYES, host::BoxAnswer::Yes, en ? "Yes" : ja::BoxYes};
  const Button no{IDNO, host::BoxAnswer::No, en ? "No" : ja::BoxNo};
  const Button cancel{IDCANCEL, host::BoxAnswer::Cancel, en ? "Cancel" : ja::BoxCancel};
  switch (buttons) {
    case host::BoxButtons::Ok: return {ok};
    case host::BoxButtons::OkCancel: return {ok, cancel};
    case host::BoxButtons::YesNo: return {yes, no};
    case host::BoxButtons::YesNoCancel: return {yes, no, cancel};
  }
  return {ok};
}

// The template of one box, built from its text.
class cBoxTemplate {
 public:
  // The layout is worked out in pixels and converted to dialog units item by item. Two short lines
  // with OK and Cancel give a button row of 2 * 80 + 8 = 168, a client height of 12 + 32 + 12 + 23
  // + 12 = 91 and buttons at y = 56.
  cBoxTemplate(const host::BoxRequest& request, const std::vector<Button>& buttons) {
    const std::string caption = ToCp932(request.caption);
    const std::vector<std::string> lines = Lines(ToCp932(request.text));
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, DialogTextWidth(l));
    const int n = static_cast<int>(buttons.size());
    const int rowW = n * kButtonW + (n - 1) * kButtonGap;
    int clientW = std::max({textW, rowW, DialogTextWidth(caption) + 24, 160}) + 2 * kMargin;
    // Keeps the box with its frame on both sides within 640 pixels.
    clientW = std::min(clientW, 640 - 2 * kDlgFrame);
    const int textH = static_cast<int>(lines.size()) * kLineHeight;
    const int clientH = kMargin + textH + kMargin + kButtonH + kMargin;

    int y = kMargin;
    for (size_t i = 0; i < lines.size(); ++i, y += kLineHeight) {
      m_texts.push_back(lines[i]);
      // The item points at the stored copy in m_texts, not at the local line, which is gone when
      // the constructor returns.
      m_items.push_back({kFirstLineId + static_cast<int>(i), DlgItemKind::Static, m_texts.back().c_str(),
                         PixelToDluX(kMargin), PixelToDluY(y), PixelToDluX(clientW - 2 * kMargin),
                         PixelToDluY(kLineHeight), false});
    }
    int x = (clientW - rowW) / 2;
    const int buttonY = kMargin + textH + kMargin;
    for (int i = 0; i < n; ++i, x += kButtonW + kButtonGap) {
      m_items.push_back({buttons[i].id, i == 0 ? DlgItemKind::DefButton : DlgItemKind::Button, buttons[i].label,
                         PixelToDluX(x), PixelToDluY(buttonY), PixelToDluX(kButtonW), PixelToDluY(kButtonH), true});
    }
    m_title = caption;
    // Filled last, because it keeps raw pointers into m_items and m_title: a later push_back could
    // move the items away from under it.
    m_tpl = DlgTemplate{0, PixelToDluX(clientW), PixelToDluY(clientH), true, m_title.c_str(), ja::DlgFace, 9,
                        m_items.data(), static_cast<int>(m_items.size())};
  }
  const DlgTemplate* Get() const { return &m_tpl; }

 private:
  std::deque<std::string> m_texts;  // stable addresses for the items
  std::vector<DlgItemTemplate> m_items;
  std::string m_title;
  DlgTemplate m_tpl{};
};

class MSG_BOX_DLG_CLASS : public DLG_CLASS {
 public:
  MSG_BOX_DLG_CLASS(const cBoxTemplate& tpl, std::vector<Button> buttons, host::BoxAnswer fallback)
      : DLG_CLASS(tpl.Get()), m_Buttons(std::move(buttons)), m_Fallback(fallback) {}

  host::BoxAnswer Answer() const { return m_Answer; }

 protected:
  void OnCommand(int id, int code) override {
    DLG_CLASS::OnCommand(id, code);
    if (code != BN_CLICKED) return;
    for (const Button& b : m_Buttons) {
      if (b.id == id) {
        m_Answer = b.answer;
        End(1);
        return;
      }
    }
    // Reached only when no button has this id, since a match in the loop has already returned.
    if (id == IDCANCEL) {  // Escape on a box without a Cancel button
      m_Answer = m_Fallback;
      End(1);
    }
  }

 private:
  std::vector<Button> m_Buttons;
  host::BoxAnswer m_Fallback;
  host::BoxAnswer m_Answer = host::BoxAnswer::Ok;
};

}  // namespace

host::BoxAnswer RunMessageDialog(const host::BoxRequest& request) {
  const host::BoxAnswer fallback = host::DefaultBoxAnswer(request.buttons);
  std::vector<Button> buttons = ButtonsOf(request.buttons);
  cBoxTemplate tpl(request, buttons);
  // A box of start-up may come before the window is shown.
  if (MainWindowExists() && !MainWindow()->IsShown()) MainWindow()->Show();
  // The buttons may be moved away only now that the template has been built from them.
  MSG_BOX_DLG_CLASS dialog(tpl, std::move(buttons), fallback);
  // m_Answer counts only after End(1); with another result it could still hold its initial Ok, so
  // the fallback is given.
  return dialog.DoModal(0) == 1 ? dialog.Answer() : fallback;
}

namespace {

// Events from the box's own window; the dialog sits at its top-left corner.
class cOwnWindowDlgHost : public cDlgHost {
 public:
  explicit cOwnWindowDlgHost(host::BoxWindow& window) : m_window(window) {}
  void Begin(DLG_CLASS&) override { host::BeginUiCapture(); }
  void Finish(DLG_CLASS&) override { host::EndUiCapture(); }

  // A scripted answer goes ahead of real input. Otherwise the window is pumped up to ten times
  // with 5 ms between, and after about 50 ms without input the call returns true with no events,
  // so the caller regains control. False means that termination was seen or the window's pump
  // failed.
  bool Wait(DLG_CLASS&, std::vector<host::UiEvent>& out) override {
    host::UiEvent e;
    if (NextDialogAnswer(e)) {
      out.push_back(std::move(e));
      return true;
    }
    for (int i = 0; i < 10; ++i) {
      // The request stays for the rest of the start to see.
      if (host::TerminationSeen() || !m_window.Pump()) return false;
      out = host::TakeUiEvents();
      if (!out.empty()) return true;
      host::SleepMs(5);
    }
    return true;
  }

  void Show(const DLG_CLASS& dialog) override {
    dialog.Render(m_picture);
    m_window.Show(m_picture.data());
  }

 private:
  host::BoxWindow& m_window;
  std::vector<uint32_t> m_picture;
};

}  // namespace

// Returns false only when the window cannot be opened, and then leaves *answer untouched.
bool RunMessageDialogInOwnWindow(const host::BoxRequest& request, host::BoxAnswer* answer) {
  const host::BoxAnswer fallback = host::DefaultBoxAnswer(request.buttons);
  std::vector<Button> buttons = ButtonsOf(request.buttons);
  cBoxTemplate tpl(request, buttons);
  MSG_BOX_DLG_CLASS dialog(tpl, std::move(buttons), fallback);
  // The window is opened at the dialog's own size, so the dialog has to sit at its origin.
  dialog.ptSavedPos = {0, 0};
  host::BoxWindow window;
  if (!window.Open(request.caption, dialog.Width(), dialog.Height())) return false;
  cOwnWindowDlgHost own(window);
  cDlgHost* previous = CurrentDlgHost();
  // The host is a local object, so the pointer set here must be replaced before the function
  // returns.
  SetDlgHost(&own);
  const int result = dialog.DoModal(0);
  // WindowDlgHost() is put back as null, another host by its pointer.
  SetDlgHost(previous == WindowDlgHost() ? nullptr : previous);
  if (answer) *answer = result == 1 ? dialog.Answer() : fallback;
  return true;
}
