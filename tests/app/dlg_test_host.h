#pragma once
// A dialog host for tests: events come from a list, a hook runs before each
// batch (to look at the open dialog), the cursor is recorded.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "host/virtual_keys.h"

namespace apptest {

class TestDlgHost : public cDlgHost {
 public:
  TestDlgHost() { SetDlgHost(this); }
  ~TestDlgHost() override { SetDlgHost(nullptr); }

  bool Wait(DLG_CLASS& dialog, std::vector<host::UiEvent>& out) override {
    if (onWait) onWait(dialog);
    if (dialog.Ended()) return true;
    if (events.empty()) return false;  // nothing left: as a pending close
    out.push_back(events.front());
    events.pop_front();
    return true;
  }
  void Show(const DLG_CLASS& dialog) override {
    ++shows;
    if (render) dialog.Render(overlay);
  }
  void SetCursor(int x, int y) override { cursor = {x, y}; }

  TestDlgHost& Key(uint32_t vk, bool shift = false, bool alt = false) {
    host::UiEvent e;
    e.vk = vk;
    e.shift = shift;
    e.alt = alt;
    e.kind = host::UiEvent::KeyDown;
    events.push_back(e);
    e.kind = host::UiEvent::KeyUp;
    events.push_back(e);
    return *this;
  }
  TestDlgHost& Type(const std::string& utf8) {
    host::UiEvent e;
    e.kind = host::UiEvent::Text;
    e.utf8 = utf8;
    events.push_back(e);
    return *this;
  }
  TestDlgHost& Compose(const std::string& utf8) {
    host::UiEvent e;
    e.kind = host::UiEvent::Composition;
    e.utf8 = utf8;
    events.push_back(e);
    return *this;
  }
  TestDlgHost& Click(int x, int y, int clicks = 1) {
    host::UiEvent e;
    e.x = x;
    e.y = y;
    e.clicks = clicks;
    e.kind = host::UiEvent::MouseDown;
    events.push_back(e);
    e.kind = host::UiEvent::MouseUp;
    events.push_back(e);
    return *this;
  }
  TestDlgHost& Close() {
    host::UiEvent e;
    e.kind = host::UiEvent::Close;
    events.push_back(e);
    return *this;
  }

  std::deque<host::UiEvent> events;
  std::function<void(DLG_CLASS&)> onWait;
  DlgPoint cursor{-1, -1};
  int shows = 0;
  bool render = false;
  std::vector<uint32_t> overlay;
};

// The frame position of the centre of item `id` of an open dialog.
inline DlgPoint ItemCentre(const DLG_CLASS& d, int id) {
  const DlgItem* it = d.Item(id);
  if (!it) return {-1, -1};
  return {d.ptPos.x + d.FrameLeft() + it->x + it->w / 2, d.ptPos.y + d.FrameTop() + it->y + it->h / 2};
}

}  // namespace apptest
