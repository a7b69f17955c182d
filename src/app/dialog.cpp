/*
 * Runs modal dialogs built from templates: DoModal asks the host for events, HandleEvent turns
 * keys and mouse presses into changes of the DlgItem list, and Command hands the resulting
 * notification to OnCommand. End does not leave the loop by itself; it stores the result and sets
 * m_bEnded, which the loop tests between events. Text is held as CP932 bytes, so edit positions
 * are byte offsets, not character counts. The host, the nesting depth, the time spent in dialogs
 * and the previous mouse buttons are shared by all dialogs.
 */
#include "app/dialog.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "app/dlg_controls.h"
#include "app/dlg_render.h"
#include "core/text.h"
#include "host/cp932.h"
#include "host/termination_signals.h"
#include "host/virtual_keys.h"

namespace {

constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkF4 = host::kVkF1 + 3;

cDlgHost* gHost = nullptr;
int gModalDepth = 0;

// The person's time: the finished outermost modal loops and the start of
// the one running (the window thread writes, requesters read).
std::mutex gModalMutex;
std::chrono::nanoseconds gModalDone{0};
std::chrono::steady_clock::time_point gModalStart;
bool gModalRunning = false;

// Held states of the previous mouse update, shared by every record.
bool gPrevLeft = false;
bool gPrevRight = false;

bool Focusable(const DlgItem& it) {
  if (!it.enabled || !it.tpl->tabStop) return false;
  switch (it.tpl->kind) {
    case DlgItemKind::Radio:
    case DlgItemKind::Check:
    case DlgItemKind::Edit:
    case DlgItemKind::Button:
    case DlgItemKind::DefButton:
    case DlgItemKind::List:
      return true;
    default:
      return false;
  }
}

bool IsButton(const DlgItem& it) {
  return it.tpl->kind == DlgItemKind::Button || it.tpl->kind == DlgItemKind::DefButton;
}

// Byte offset of the character before / after `pos`.
int PrevChar(const std::string& s, int pos) {
  // Scans from the start, since the second byte of a pair can look like a lead byte and a step
  // back from pos could misjudge it. With A followed by a double-byte character and pos 3, i goes
  // 0, 1, 3 and the result is 1.
  int i = 0, last = 0;
  while (i < pos) {
    last = i;
    i += (i + 1 < static_cast<int>(s.size()) && IsSjisPair(s.c_str() + i)) ? 2 : 1;
  }
  return last;
}
int NextChar(const std::string& s, int pos) {
  if (pos >= static_cast<int>(s.size())) return static_cast<int>(s.size());
  return pos + ((pos + 1 < static_cast<int>(s.size()) && IsSjisPair(s.c_str() + pos)) ? 2 : 1);
}

}  // namespace

// The mask gates only the edges: value 2 lets a push through, value 4 a release. The previous
// states are stored whatever the mask, so an edge that falls in a masked update is lost, and one
// record's update uses up the edge for the others.
void MOUSE_STATE::Update(int mask, bool left, bool right) {
  nMask = mask;
  bLeft = left;
  bRight = right;
  bLeftPush = (mask & 2) && left && !gPrevLeft;
  bRightPush = (mask & 2) && right && !gPrevRight;
  bLeftRelease = (mask & 4) && !left && gPrevLeft;
  bRightRelease = (mask & 4) && !right && gPrevRight;
  gPrevLeft = left;
  gPrevRight = right;
}

DlgPoint ClampIntoArea(DlgPoint p, int width, int height, int areaW, int areaH) {
  // In an area 640 wide, a dialog 200 wide has x 500 turned into 440 and x -5 into 0.
  if (p.x < 0) p.x = 0;
  else if (p.x + width >= areaW) p.x = areaW - width;
  if (p.y < 0) p.y = 0;
  else if (p.y + height >= areaH) p.y = areaH - height;
  return p;
}

void SetDlgHost(cDlgHost* host) { gHost = host; }
cDlgHost* CurrentDlgHost() { return gHost ? gHost : WindowDlgHost(); }
bool DialogActive() { return gModalDepth > 0; }

// Includes the loop still running, so the value grows while a dialog is open. The lock keeps a
// reader from seeing gModalDone already raised with gModalRunning still set, which would count the
// last dialog twice.
uint64_t ModalWallNs() {
  std::lock_guard<std::mutex> lock(gModalMutex);
  std::chrono::nanoseconds total = gModalDone;
  if (gModalRunning) total += std::chrono::steady_clock::now() - gModalStart;
  return static_cast<uint64_t>(total.count());
}

DLG_CLASS::DLG_CLASS(int nResourceId) : DLG_CLASS(FindDlgTemplate(nResourceId)) {}

// The items keep pointers into the template, so it must outlive the dialog. A null template leaves
// a dialog without items that DoModal refuses to open.
DLG_CLASS::DLG_CLASS(const DlgTemplate* pTemplate) : m_pTemplate(pTemplate) {
  if (m_pTemplate) {
    m_strTitle = m_pTemplate->title;
    m_nWidth = DluToPixelX(m_pTemplate->w) + 2 * kDlgFrame;
    m_nHeight = DluToPixelY(m_pTemplate->h) + 2 * kDlgFrame + (m_pTemplate->caption ? kDlgCaption : 0);
    m_vItems.reserve(m_pTemplate->count);
    for (int i = 0; i < m_pTemplate->count; ++i) {
      const DlgItemTemplate& t = m_pTemplate->items[i];
      DlgItem it;
      it.tpl = &t;
      it.x = DluToPixelX(t.x);
      it.y = DluToPixelY(t.y);
      it.w = DluToPixelX(t.w);
      it.h = DluToPixelY(t.h);
      it.text = t.text;
      m_vItems.push_back(std::move(it));
    }
  }
}

DLG_CLASS::~DLG_CLASS() = default;

DlgItem* DLG_CLASS::Item(int id) {
  for (DlgItem& it : m_vItems) {
    if (it.tpl->id == id) return &it;
  }
  return nullptr;
}

const DlgItem* DLG_CLASS::Item(int id) const { return const_cast<DLG_CLASS*>(this)->Item(id); }

void DLG_CLASS::SetItemText(int id, std::string_view cp932) {
  DlgItem* it = Item(id);
  if (!it) return;
  it->text = cp932;
  if (it->tpl->kind == DlgItemKind::Edit) {
    const int n = static_cast<int>(it->text.size());
    it->selStart = std::min(it->selStart, n);
    it->selEnd = std::min(it->selEnd, n);
    it->lastBackspace = false;
    // Inside a running command this is refused, so a handler may rewrite its own field without
    // calling itself again.
    Command(id, EN_UPDATE);
  }
}

void DLG_CLASS::SetFocus(int id) {
  if (m_nFocus == id) return;
  int old = m_nFocus;
  // Set before the notification, so the handler sees the new focus. Click calls SetFocus before
  // its own command, so an edit field's EN_KILLFOCUS comes ahead of the button's BN_CLICKED.
  m_nFocus = id;
  if (const DlgItem* it = Item(old); it && it->tpl->kind == DlgItemKind::Edit) Command(old, EN_KILLFOCUS);
}

bool DLG_CLASS::Composing() const {
  const DlgItem* it = Item(m_nFocus);
  return it && !it->composition.empty();
}

void DLG_CLASS::Place(int areaW, int areaH) {
  // The value -1000, -1000 means no saved position, and the dialog is centred. Otherwise the
  // clamped position is also written back to ptSavedPos.
  if (ptSavedPos == DlgPoint{-1000, -1000}) {
    ptPos = {(areaW - m_nWidth) / 2, (areaH - m_nHeight) / 2};
    return;
  }
  ptSavedPos = ClampIntoArea(ptSavedPos, m_nWidth, m_nHeight, areaW, areaH);
  ptPos = ptSavedPos;
}

int DLG_CLASS::UpdateMouse(int frameX, int frameY, bool bForce, bool left, bool right) {
  int x = frameX - ptPos.x - FrameLeft();
  int y = frameY - ptPos.y - FrameTop();
  int w = m_nWidth - 2 * kDlgFrame, h = m_nHeight - FrameTop() - kDlgFrame;
  if (!bForce && (x < 0 || y < 0 || x >= w || y >= h)) return 0;
  msCur.x = x;
  msCur.y = y;
  msCur.Update(7, left, right);
  return 1;
}

void DLG_CLASS::OnInit() {
  m_Controls.clear();
  Place();
  m_Hook.Hook(this, 0);
  msPrev = msCur;
  // The first control that takes the focus has it.
  for (const DlgItem& it : m_vItems) {
    if (Focusable(it)) {
      // Assigned directly rather than through SetFocus, so opening sends no EN_KILLFOCUS.
      m_nFocus = it.tpl->id;
      break;
    }
  }
}

void DLG_CLASS::OnCommand(int id, int code) {
  for (CTRL_CLASS* c : m_Controls) {
    if (c->nId != id) continue;
    if (c->nType == 2 || c->nType == 3) {
      if (code == EN_UPDATE) c->OnChange();
      else if (code == EN_KILLFOCUS) c->OnLeave();
      else continue;
      // At most one control is told. Stopping here also matters because its handler may call End,
      // which empties m_Controls under this loop.
      break;
    }
  }
}

int DLG_CLASS::Command(int id, int code) {
  // A notification raised while OnCommand runs is dropped, not queued, and 0 is returned. So when
  // a handler moves the focus away from an edit field, that field's EN_KILLFOCUS is not delivered.
  if (bCommandBusy) return 0;
  bCommandBusy = 1;
  ++nCommandsRun;
  OnCommand(id, code);
  bCommandBusy = 0;
  return 1;
}

void DLG_CLASS::Close() { End(0); }

void DLG_CLASS::End(int result) {
  nResult = result;
  m_Controls.clear();
  // Before the dialog is open there is no loop to stop; DoModal relies on this when it calls
  // End(0) to reset the result.
  if (m_bOpen) m_bEnded = true;
}

void DLG_CLASS::ToControls() {
  bUpdating = 1;
  for (CTRL_CLASS* c : m_Controls) c->ToControl();
  bUpdating = 0;
}

void DLG_CLASS::FromControls() {
  for (CTRL_CLASS* c : m_Controls) c->FromControl();
}

void DLG_CLASS::Open() {
  // The flags come first: OnInit may call End, which then takes effect, and DoModal's loop does
  // not start.
  m_bOpen = true;
  m_bEnded = false;
  OnInit();
}

int DLG_CLASS::DoModal(int) {
  if (m_bOpen) return 0;
  End(0);
  if (!m_pTemplate) return 0;
  cDlgHost* host = CurrentDlgHost();
  // Only the outermost dialog starts and stops the clock; a nested one runs inside its span and
  // would be counted twice.
  const bool outermost = gModalDepth++ == 0;
  if (outermost) {
    std::lock_guard<std::mutex> lock(gModalMutex);
    gModalStart = std::chrono::steady_clock::now();
    gModalRunning = true;
  }
  if (host) host->Begin(*this);
  Open();
  std::vector<host::UiEvent> events;
  while (!m_bEnded) {
    // Every wait for a person watches the termination request (SIGTERM,
    // SIGINT), whoever took it off the flag: the dialog ends as cancelled
    // and the run goes on to its orderly end.
    if (host::TerminationSeen()) {
      End(0);
      break;
    }
    if (host) host->Show(*this);
    events.clear();
    if (!host || !host->Wait(*this, events)) {
      End(0);
      break;
    }
    for (const host::UiEvent& e : events) {
      // One Wait can bring several events; those behind the one that ended the dialog are dropped.
      if (m_bEnded) break;
      HandleEvent(e);
    }
  }
  if (host) host->Finish(*this);
  --gModalDepth;
  if (outermost) {
    std::lock_guard<std::mutex> lock(gModalMutex);
    gModalDone += std::chrono::steady_clock::now() - gModalStart;
    gModalRunning = false;
  }
  m_bOpen = false;
  m_bEnded = false;
  m_Controls.clear();
  return nResult;
}

void DLG_CLASS::MoveFocus(bool back) {
  std::vector<int> order;
  for (const DlgItem& it : m_vItems) {
    if (Focusable(it)) order.push_back(it.tpl->id);
  }
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), m_nFocus);
  // -1 stands for a focus outside the order. With n 3, forward from -1 gives 0 and from 2 wraps to
  // 0; back from -1 or 0 gives 2.
  int i = at == order.end() ? -1 : static_cast<int>(at - order.begin());
  int n = static_cast<int>(order.size());
  i = back ? (i <= 0 ? n - 1 : i - 1) : (i + 1) % n;
  SetFocus(order[i]);
  if (DlgItem* it = Item(order[i]); it && it->tpl->kind == DlgItemKind::Edit) {
    // Tab into an edit field selects its whole text, so typing replaces it; a click puts the caret
    // at the end instead.
    it->selStart = 0;
    it->selEnd = static_cast<int>(it->text.size());
  }
}

// The item must be an element of m_vItems, since its index is taken from its address. An item of
// another kind ends the group, so the template's order decides which buttons belong together.
// Nothing is sent here; callers send BN_CLICKED afterwards.
void DLG_CLASS::SelectRadio(DlgItem& it) {
  // The group: the consecutive radio buttons around this one.
  auto self = m_vItems.begin() + (&it - m_vItems.data());
  auto first = self, last = self;
  while (first != m_vItems.begin() && std::prev(first)->tpl->kind == DlgItemKind::Radio) --first;
  while (std::next(last) != m_vItems.end() && std::next(last)->tpl->kind == DlgItemKind::Radio) ++last;
  for (auto i = first; i <= last; ++i) i->checked = 0;
  it.checked = 1;
}

void DLG_CLASS::ReplaceSelection(DlgItem& it, const std::string& cp932, bool backspace) {
  // Either end may be the caret, so they are sorted first, and the clamp keeps the replacement
  // inside the text. With an empty selection this is a plain insertion: caret 2 plus 3 bytes ends
  // at 5.
  int a = std::clamp(std::min(it.selStart, it.selEnd), 0, static_cast<int>(it.text.size()));
  int b = std::clamp(std::max(it.selStart, it.selEnd), 0, static_cast<int>(it.text.size()));
  it.text.replace(a, b - a, cp932);
  it.selStart = it.selEnd = a + static_cast<int>(cp932.size());
  it.lastBackspace = backspace;
  Command(it.tpl->id, EN_UPDATE);
  it.lastBackspace = false;
}

void DLG_CLASS::TypeText(const std::string& utf8) {
  DlgItem* it = Item(m_nFocus);
  if (!it || it->tpl->kind != DlgItemKind::Edit) return;
  it->composition.clear();
  std::string cp932;
  // A character CP932 cannot hold is refused; a commit of several characters
  // is one change.
  if (!host::Utf8ToCp932(utf8, cp932) || cp932.empty()) return;
  cp932.erase(std::remove_if(cp932.begin(), cp932.end(), [](char c) { return c == '\r' || c == '\n'; }),
              cp932.end());
  if (cp932.empty()) return;
  ReplaceSelection(*it, cp932, false);
}

void DLG_CLASS::EditKey(DlgItem& it, const host::UiEvent& e) {
  int size = static_cast<int>(it.text.size());
  // selEnd is the moving end, selStart the fixed one. With nothing selected, Backspace moves
  // selStart back and Delete moves selEnd forward by one character, and ReplaceSelection then
  // removes what lies between.
  int& caret = it.selEnd;
  switch (e.vk) {
    case host::kVkBack:
      if (it.selStart == it.selEnd) {
        if (caret == 0) return;
        it.selStart = PrevChar(it.text, caret);
      }
      ReplaceSelection(it, "", true);
      return;
    case host::kVkDelete:
      if (it.selStart == it.selEnd) {
        if (caret >= size) return;
        it.selEnd = NextChar(it.text, caret);
      }
      ReplaceSelection(it, "", false);
      return;
    case host::kVkLeft:
      caret = PrevChar(it.text, caret);
      break;
    case host::kVkRight:
      caret = NextChar(it.text, caret);
      break;
    case kVkHome:
      caret = 0;
      break;
    case kVkEnd:
      caret = size;
      break;
    default:
      return;
  }
  // Without Shift the fixed end follows and the selection collapses; with Shift it stays and the
  // selection grows or shrinks.
  if (!e.shift) it.selStart = caret;
}

void DLG_CLASS::ListKey(DlgItem& it, uint32_t vk) {
  int n = static_cast<int>(it.rows.size());
  if (n == 0) return;
  int row = it.selRow;
  if (vk == host::kVkUp) row = std::max(0, row - 1);
  else if (vk == host::kVkDown) row = std::min(n - 1, row + 1);
  else if (vk == kVkHome) row = 0;
  else if (vk == kVkEnd) row = n - 1;
  else return;
  if (row == it.selRow) return;
  it.selRow = row;
  Command(it.tpl->id, LBN_SELCHANGE);
}

void DLG_CLASS::KeyDown(const host::UiEvent& e) {
  // Tested before the IME check, so it closes the dialog even during a composition.
  if (e.alt && e.vk == kVkF4) {
    Close();
    return;
  }
  // The IME owns the keys while it composes.
  if (Composing()) return;
  DlgItem* focus = Item(m_nFocus);
  switch (e.vk) {
    case host::kVkTab:
      MoveFocus(e.shift);
      return;
    case host::kVkReturn:
      // Enter goes to a focused button or list first and otherwise to the default button, so Enter
      // in an edit field presses that one.
      if (focus && IsButton(*focus)) Command(focus->tpl->id, BN_CLICKED);
      else if (focus && focus->tpl->kind == DlgItemKind::List) Command(focus->tpl->id, LBN_DBLCLK);
      else {
        for (const DlgItem& it : m_vItems) {
          if (it.tpl->kind == DlgItemKind::DefButton) {
            Command(it.tpl->id, BN_CLICKED);
            break;
          }
        }
      }
      return;
    case host::kVkEscape:
      Command(IDCANCEL, BN_CLICKED);
      return;
    default:
      break;
  }
  if (!focus) return;
  switch (focus->tpl->kind) {
    case DlgItemKind::Edit:
      EditKey(*focus, e);
      return;
    case DlgItemKind::List:
      ListKey(*focus, e.vk);
      return;
    case DlgItemKind::Check:
      if (e.vk == host::kVkSpace) {
        focus->checked = !focus->checked;
        Command(focus->tpl->id, BN_CLICKED);
      }
      return;
    case DlgItemKind::Radio:
      if (e.vk == host::kVkSpace) {
        SelectRadio(*focus);
        Command(focus->tpl->id, BN_CLICKED);
      } else if (e.vk == host::kVkLeft || e.vk == host::kVkUp || e.vk == host::kVkRight ||
                 e.vk == host::kVkDown) {
        bool back = e.vk == host::kVkLeft || e.vk == host::kVkUp;
        size_t i = focus - m_vItems.data();
        size_t j = i;
        // One step to a neighbouring radio button, without wrapping; at either end of the group j
        // stays equal to i and nothing is sent.
        if (back && j > 0 && m_vItems[j - 1].tpl->kind == DlgItemKind::Radio) --j;
        else if (!back && j + 1 < m_vItems.size() && m_vItems[j + 1].tpl->kind == DlgItemKind::Radio) ++j;
        if (j == i) return;
        SetFocus(m_vItems[j].tpl->id);
        SelectRadio(m_vItems[j]);
        Command(m_vItems[j].tpl->id, BN_CLICKED);
      }
      return;
    case DlgItemKind::Button:
    case DlgItemKind::DefButton:
      if (e.vk == host::kVkSpace) Command(focus->tpl->id, BN_CLICKED);
      return;
    default:
      return;
  }
}

DlgItem* DLG_CLASS::HitTest(int frameX, int frameY) {
  int x = frameX - ptPos.x - FrameLeft();
  int y = frameY - ptPos.y - FrameTop();
  for (DlgItem& it : m_vItems) {
    // These kinds take no clicks, so a group box does not cover the controls inside it. Among the
    // rest, the first match in template order wins.
    if (it.tpl->kind == DlgItemKind::GroupBox || it.tpl->kind == DlgItemKind::Static ||
        it.tpl->kind == DlgItemKind::Picture || !it.enabled)
      continue;
    if (x >= it.x && y >= it.y && x < it.x + it.w && y < it.y + it.h) return &it;
  }
  return nullptr;
}

void DLG_CLASS::Click(DlgItem& it, const host::UiEvent& e) {
  const int id = it.tpl->id;
  switch (it.tpl->kind) {
    case DlgItemKind::Check:
      SetFocus(id);
      it.checked = !it.checked;
      Command(id, BN_CLICKED);
      return;
    case DlgItemKind::Radio:
      SetFocus(id);
      SelectRadio(it);
      Command(id, BN_CLICKED);
      return;
    case DlgItemKind::Button:
    case DlgItemKind::DefButton:
      SetFocus(id);
      Command(id, BN_CLICKED);
      return;
    case DlgItemKind::Edit:
      SetFocus(id);
      it.selStart = it.selEnd = static_cast<int>(it.text.size());
      return;
    case DlgItemKind::List: {
      SetFocus(id);
      // e.y is in frame pixels, so the dialog's position, its frame and the list's own top come
      // off first, then the 2 pixels above the rows. With topRow 4, a pointer one and a half rows
      // down gives 5.
      int row = it.topRow + (e.y - ptPos.y - FrameTop() - it.y - 2) / kDlgListRow;
      if (row < 0 || row >= static_cast<int>(it.rows.size())) return;
      if (row != it.selRow) {
        it.selRow = row;
        Command(id, LBN_SELCHANGE);
      }
      if (e.clicks >= 2) Command(id, LBN_DBLCLK);
      return;
    }
    default:
      return;
  }
}

void DLG_CLASS::HandleEvent(const host::UiEvent& e) {
  switch (e.kind) {
    case host::UiEvent::KeyDown:
    case host::UiEvent::KeyUp: {
      // Routed before KeyDown, with the composition state as it was before the key acted. OnKey
      // comes last and is skipped when the key ended the dialog.
      HookCopy copy = cHook::Route(e.vk, e.kind == host::UiEvent::KeyUp, Composing());
      if (e.kind == host::UiEvent::KeyDown) KeyDown(e);
      if (!m_bEnded && copy != HookCopy::None) OnKey(e.vk, copy == HookCopy::KeyUp);
      return;
    }
    case host::UiEvent::Text:
      TypeText(e.utf8);
      return;
    case host::UiEvent::Composition:
      if (DlgItem* it = Item(m_nFocus); it && it->tpl->kind == DlgItemKind::Edit) it->composition = e.utf8;
      return;
    case host::UiEvent::MouseMove:
      UpdateMouse(e.x, e.y, false, msCur.bLeft, msCur.bRight);
      return;
    case host::UiEvent::MouseDown:
      UpdateMouse(e.x, e.y, false, e.button == 0 ? true : msCur.bLeft, e.button == 1 ? true : msCur.bRight);
      if (e.button == 0) {
        DlgItem* it = HitTest(e.x, e.y);
        m_nPressed = it ? it->tpl->id : 0;
        // A list reacts on the press, so that a double click counts.
        if (it && it->tpl->kind == DlgItemKind::List) {
          m_nPressed = 0;
          Click(*it, e);
        }
      }
      return;
    case host::UiEvent::MouseUp:
      UpdateMouse(e.x, e.y, false, e.button == 0 ? false : msCur.bLeft, e.button == 1 ? false : msCur.bRight);
      if (e.button == 0 && m_nPressed) {
        DlgItem* it = HitTest(e.x, e.y);
        int pressed = m_nPressed;
        // Cleared whatever the release hits, so dragging off a button and letting go cancels the
        // click.
        m_nPressed = 0;
        if (it && it->tpl->id == pressed) Click(*it, e);
      }
      return;
    case host::UiEvent::Close:
      Close();
      return;
  }
}

void DLG_CLASS::Render(std::vector<uint32_t>& overlay) const { RenderDialog(*this, m_vItems, m_nFocus, overlay); }

void GetDlgItemStr(DLG_CLASS* dlg, int id, std::string& out, int maxChars) {
  const DlgItem* it = dlg ? dlg->Item(id) : nullptr;
  std::string text = it ? it->text.substr(0, it->text.find('\0')) : std::string();
  // The limit leaves room for a terminator: 16 keeps 15 bytes, 0 or less is raised to 1 and gives
  // an empty string, and 5119 bytes is the most returned.
  const int keep = std::clamp(maxChars, 1, 5120) - 1;
  if (static_cast<int>(text.size()) > keep) text.resize(static_cast<size_t>(keep));
  out = std::move(text);
}

int SetDlgItemStr(DLG_CLASS* dlg, int id, const std::string& text) {
  if (!dlg || !dlg->Item(id)) return 0;
  dlg->SetItemText(id, text);
  return 1;
}
