// The window thread's own dialog host: events from the window (or, in runs
// without a person, from the dialog script), the dialog drawn over the last
// presented frame, sent requests served meanwhile, and a pending close
// ending the dialog with 0.
#include <vector>

#include "app/dialog.h"
#include "app/dlg_script.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "host/sleep.h"
#include "host/ui_input.h"
#include "host/window.h"

namespace {

class cWindowDlgHost : public cDlgHost {
 public:
  void Begin(DLG_CLASS&) override { host::BeginUiCapture(); }

  void Finish(DLG_CLASS&) override {
    host::EndUiCapture();
    if (MainWindowExists()) MainWindow()->Represent();
  }

  bool Wait(DLG_CLASS&, std::vector<host::UiEvent>& out) override {
    const bool window = MainWindowExists();
    // Scripted answers come first; without them and without a person the
    // dialog is cancelled.
    if (window && !PumpWindowThread()) return false;
    host::UiEvent e;
    if (NextDialogAnswer(e)) {
      out.push_back(std::move(e));
      return true;
    }
    if (host::Headless() || !window) return false;
    // A person answers: wait a little for the window's events, serving the
    // requests of other threads meanwhile.
    for (int i = 0; i < 10; ++i) {
      out = host::TakeUiEvents();
      if (!out.empty()) return true;
      host::SleepMs(5);
      if (!PumpWindowThread()) return false;
    }
    return true;
  }

  void Show(const DLG_CLASS& dialog) override {
    if (!MainWindowExists()) return;
    dialog.Render(m_overlay);
    MainWindow()->PresentOverlay(m_overlay.data());
    // The IME's candidates open under the focused edit box.
    if (const DlgItem* it = dialog.Item(dialog.Focus()); it && it->tpl->kind == DlgItemKind::Edit) {
      MainWindow()->SetTextInputSpot(dialog.ptPos.x + dialog.FrameLeft() + it->x,
                                     dialog.ptPos.y + dialog.FrameTop() + it->y, it->w, it->h);
    }
  }

  void SetCursor(int x, int y) override {
    if (MainWindowExists()) MainWindow()->WarpMouse(x, y);
  }

 private:
  std::vector<uint32_t> m_overlay;
};

cWindowDlgHost gWindowHost;

}  // namespace

cDlgHost* WindowDlgHost() { return &gWindowHost; }
