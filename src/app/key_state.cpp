/*
 * Turns keyboard and joystick readings into a direction word and a button word per frame, then
 * thins them out and logs them. PollKeyStates runs one of two polls, chosen by KeyConfig.m_bUse:
 * fixed keys with one joystick, or the configured bindings. Both write m_wDir, m_nDirNum and
 * m_wButton; KeyRepeat and KeyTrigger then clear bits in place, so they need a fresh poll before
 * each call. Whether RecordHistory and RecordEvents log held or thinned input depends on being
 * called before or after them.
 */
#include "app/key_state.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/input_script_feed.h"
#include "host/byte_order.h"
#include "host/files.h"
#include "host/game_path.h"
#include "host/virtual_keys.h"
#include "records/record.h"
#include "records/user_file.h"

cKeyConfig KeyConfig;

cVector<cKeyState> KeyStates = [] {
  cVector<cKeyState> v(1);
  v.At(0).Reset();
  return v;
}();

namespace {

// Down now, or tapped since the previous frame's poll.
bool KeyDown(uint32_t vk) { return host::VirtualKeyPolled(vk); }

// Stops at the top, since GetHistory subtracts these counts and a negative one would mislead it.
void Grow(int32_t& frames) {
  if (frames < INT32_MAX) ++frames;
}

// The configured device counts, clamped to what the block and the button
// word can hold.
int BindCount(const cKeyConfig& c) { return std::clamp<int32_t>(c.m_nBindCount, 0, 12); }
int JoyCount(const cKeyConfig& c) { return std::clamp<int32_t>(c.m_nJoyCount, 0, host::kMaxJoysticks); }

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return host::Le16(p); }
int32_t Get32(const uint8_t* p) { return static_cast<int32_t>(host::Le32(p)); }

}  // namespace

// --- key configuration ---

void SetDefaultKeyConfig(cKeyConfig& c) {
  // Bindings 0 to 3 are left, right, up and down; 4 to 11 are buttons 0 to 7. With m_bUse 0 the
  // polls don't read them: PollJoystick uses kFixedKeys itself.
  for (int i = 0; i < 12; ++i) {
    c.m_Bind[i].nDevice = cKeyConfig::kDeviceKeyboard;
    c.m_Bind[i].wCode = kFixedKeys[i];
    c.m_Bind[i].wUnused = 0;
  }
  c.m_nBindCount = 12;
  c.m_nJoyCount = 1;
  c.m_bUse = 0;
}

// Returning 0 leaves c as it was. A file of the wrong size is reported but still returns 1.
int LoadKeyConfig(const char* path, cKeyConfig& c) {
  std::string host = host::ResolvePath(path ? path : "");
  if (host.empty()) return 0;
  std::vector<uint8_t> bytes;
  bool missing = false;
  // Far more than the block: a larger file is no key configuration.
  constexpr long long kMaxBytes = 1 << 20;
  if (!host::ReadWholeFile(host, bytes, kMaxBytes, missing)) {
    if (!missing) ReportUnreadUserFile(path, false);
    return 0;
  }
  // The file is the block and nothing else; any other size is damage, said
  // once, and read as far as it goes.
  if (bytes.size() != cKeyConfig::kBytes) ReportUnreadUserFile(path, false);
  // The block as it stands, overlaid with the bytes the file has.
  uint8_t block[cKeyConfig::kBytes];
  for (int i = 0; i < 12; ++i) {
    Put32(block + 8 * i, c.m_Bind[i].nDevice);
    Put16(block + 8 * i + 4, c.m_Bind[i].wCode);
    Put16(block + 8 * i + 6, c.m_Bind[i].wUnused);
  }
  Put32(block + 96, c.m_nBindCount);
  Put32(block + 100, c.m_nJoyCount);
  Put32(block + 104, c.m_bUse);
  // What a short file lacks keeps its value from c: 100 bytes replace the bindings and
  // m_nBindCount, while m_nJoyCount and m_bUse stay. Counts are stored as read and clamped at use.
  std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof block), block);
  for (int i = 0; i < 12; ++i) {
    c.m_Bind[i].nDevice = Get32(block + 8 * i);
    c.m_Bind[i].wCode = Get16(block + 8 * i + 4);
    c.m_Bind[i].wUnused = Get16(block + 8 * i + 6);
  }
  c.m_nBindCount = Get32(block + 96);
  c.m_nJoyCount = Get32(block + 100);
  c.m_bUse = Get32(block + 104);
  return 1;
}

// --- the record ---

cKeyState::cKeyState() : m_vDirEvents(kDirLists), m_vButtonEvents(kButtonLists) {}

void cKeyState::Reset() {
  ClearHistory();
  ResetEvents();
  m_nJoyCoolDown = 0;
}

void cKeyState::SetRepeat(unsigned delay, unsigned interval) {
  m_nRepeatDelay = delay;
  // RepeatPair takes a remainder by the interval, so it must not be 0.
  m_nRepeatInterval = std::max(interval, 1u);
}

void cKeyState::InitButtonMap() {
  for (int i = 0; i < 8; ++i) m_wButtonMap[i] = static_cast<uint16_t>(1u << i);
}

// An axis counts as pushed near either end of 0 to 65535. A code that names no axis gives 0, and
// PollKeyConfig also tests the code as a button mask.
int cKeyState::TestAxis(const host::JoyReading& r, int code) {
  switch (code) {
    case kAxisLeft: return r.x <= 10000;
    case kAxisRight: return r.x >= 55535;
    case kAxisUp: return r.y <= 10000;
    case kAxisDown: return r.y >= 55535;
    default: return 0;
  }
}

// Bit 0 of mode reads the joystick, bit 1 the keyboard. The keyboard fills in just what the
// joystick leaves idle: with the stick pushed and no pad button down, directions come from the
// stick and buttons from the keys.
int cKeyState::PollJoystick(int joystick, int mode, int coolDown) {
  if (KeyConfig.m_bUse) return 0;
  host::TakeKeyPresses();
  bool dirsInUse = false;
  bool buttonsInUse = false;
  if (!m_bJoyOk && m_nJoyCoolDown > 0) {
    --m_nJoyCoolDown;
  } else {
    host::JoyReading r;
    if (!host::ReadJoystick(joystick, &r)) {
      m_bJoyOk = 0;
      // With coolDown 60 the next 120 polls skip the joystick and the 121st tries it again.
      m_nJoyCoolDown = 2 * coolDown;
    } else {
      m_bJoyOk = 1;
      if (mode & 1) {
        // Numbers run in rows from the top with 5 as centre: up-left is 4 - 3 = 1, down-right is 6
        // + 3 = 9.
        int num = 5;
        uint16_t bits = 0;
        if (r.x <= 10000) bits |= kDirLeft, num = 4;
        else if (r.x >= 55535) bits |= kDirRight, num = 6;
        if (r.y <= 10000) bits |= kDirUp, num -= 3;
        else if (r.y >= 55535) bits |= kDirDown, num += 3;
        m_nDirNum = num;
        m_wDir = bits;
        dirsInUse = num != 5;
        uint16_t buttons = 0;
        for (int i = 0; i < 8; ++i) {
          if (m_wButtonMap[i] & r.buttons) buttons |= static_cast<uint16_t>(1u << i);
        }
        m_wButton = buttons;
        buttonsInUse = buttons != 0;
      }
    }
  }
  if (mode & 2) {
    if (!dirsInUse) {
      int num = 5;
      uint16_t bits = 0;
      if (KeyDown(host::kVkLeft)) bits |= kDirLeft, num -= 1;
      if (KeyDown(host::kVkRight)) bits |= kDirRight, num += 1;
      if (KeyDown(host::kVkUp)) bits |= kDirUp, num -= 3;
      if (KeyDown(host::kVkDown)) bits |= kDirDown, num += 3;
      m_nDirNum = num;
      m_wDir = bits;
    }
    if (!buttonsInUse) {
      uint16_t buttons = 0;
      for (int i = 0; i < 8; ++i) {
        if (KeyDown(kFixedKeys[4 + i])) buttons |= static_cast<uint16_t>(1u << i);
      }
      m_wButton = buttons;
    }
  }
  return 1;
}

int cKeyState::PollKeyConfig(int /*players*/, int coolDown) {
  const cKeyConfig& c = KeyConfig;
  if (!c.m_bUse) return 0;
  host::TakeKeyPresses();
  bool ok[host::kMaxJoysticks] = {};
  host::JoyReading readings[host::kMaxJoysticks];
  for (int j = 0; j < JoyCount(c); ++j) {
    // The joysticks share one flag and one cool-down. A skipped joystick keeps ok false, so its
    // bindings count as up.
    if (!m_bJoyOk && m_nJoyCoolDown > 0) {
      --m_nJoyCoolDown;
      continue;
    }
    if (host::ReadJoystick(j, &readings[j])) {
      ok[j] = true;
      m_bJoyOk = 1;
    } else {
      m_bJoyOk = 0;
      m_nJoyCoolDown = 2 * coolDown;
    }
  }
  auto down = [&](int i) {
    const cKeyConfig::Binding& b = c.m_Bind[i];
    if (b.nDevice == cKeyConfig::kDeviceKeyboard) return KeyDown(b.wCode);
    if (b.nDevice < 0 || b.nDevice >= host::kMaxJoysticks || !ok[b.nDevice]) return false;
    const host::JoyReading& r = readings[b.nDevice];
    return TestAxis(r, b.wCode) != 0 || (r.buttons & b.wCode) != 0;
  };
  int num = 5;
  uint16_t bits = 0;
  if (down(0)) bits |= kDirLeft, num -= 1;
  else if (down(1)) bits |= kDirRight, num += 1;
  if (down(2)) bits |= kDirUp, num -= 3;
  else if (down(3)) bits |= kDirDown, num += 3;
  uint16_t buttons = 0;
  // A count of 6 gives buttons 0 and 1, and 4 or less gives none; directions are read whatever the
  // count.
  for (int i = 0; i + 4 < BindCount(c); ++i) {
    if (down(4 + i)) buttons |= static_cast<uint16_t>(1u << i);
  }
  m_nDirNum = num;
  m_wDir = bits;
  m_wButton = buttons;
  return 1;
}

void cKeyState::ClearDir() {
  m_wDir = 0;
  m_nDirNum = 5;
}

void cKeyState::ClearButtons() { m_wButton = 0; }

// count is the frames since this pair last changed. With delay 18 and interval 4 the change itself
// passes, then counts 20, 24 and 28: multiples of the interval, not steps from the delay. Pressing
// up does not restart a held left, as that pair has its own count.
void cKeyState::RepeatPair(int pair, uint16_t bits, uint16_t previous) {
  const uint16_t mask = pair == 0 ? (kDirLeft | kDirRight) : (kDirUp | kDirDown);
  int& count = m_nRepeatCount[pair];
  if ((bits & mask) != (previous & mask)) {
    count = 0;
    return;
  }
  ++count;
  // A pair held for a very long time keeps its phase instead of overflowing.
  if (count >= (1 << 30)) {
    // Takes off a multiple of the interval, so the remainder tested below is unchanged: with delay
    // 20 and interval 4, 2^30 becomes 20.
    count = static_cast<int>(m_nRepeatDelay + (static_cast<unsigned>(count) - m_nRepeatDelay) % m_nRepeatInterval);
  }
  const unsigned n = static_cast<unsigned>(count);
  if (!(n >= m_nRepeatDelay && n % m_nRepeatInterval == 0)) m_wDir &= static_cast<uint16_t>(~mask);
}

void cKeyState::KeyRepeat() {
  // The raw bits go into the shift before any pair is cleared, so that the
  // comparison sees what was held, not what passed.
  const uint16_t bits = m_wDir;
  m_wDirShift = static_cast<uint16_t>((m_wDirShift << 4) | bits);
  const uint16_t previous = static_cast<uint16_t>((m_wDirShift >> 4) & 0xF);
  RepeatPair(0, bits, previous);
  RepeatPair(1, bits, previous);
}

// One lock serves all masked buttons: a press passes for one frame, then they are cleared until
// all are up. With 0x01, 0x03, 0 and 0x02 held in turn, 0x01, 0, 0 and 0x02 pass.
void cKeyState::KeyTrigger(uint16_t mask) {
  if (mask == 0) mask = 0xFF;
  const uint16_t held = m_wButton;
  for (int i = 0; i < 8; ++i) {
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    if (!(mask & bit)) continue;
    if (m_bTrigger == 1) {
      if (held & bit) m_wButton &= static_cast<uint16_t>(~bit);
    } else if (held & bit) {
      m_bTrigger = 1;
      return;
    }
  }
  if (!(held & mask & 0xFF)) m_bTrigger = 0;
  else m_wButton &= static_cast<uint16_t>(~(mask & 0xFF));
}

void cKeyState::ClearHistory() {
  for (auto& ring : m_History) {
    for (auto& e : ring) e = HistoryEntry{};
  }
  m_nHistoryIndex[0] = m_nHistoryIndex[1] = 0;
}

// Stores runs: an unchanged value lengthens the newest entry, a new one takes the next slot of the
// ring. Lengths are frames only if this runs once a frame.
void cKeyState::RecordHistory() {
  const uint16_t values[2] = {m_wDir, m_wButton};
  for (int ch = 0; ch < 2; ++ch) {
    const int16_t v = static_cast<int16_t>(values[ch]);
    HistoryEntry& newest = m_History[ch][m_nHistoryIndex[ch]];
    if (newest.nValue == v) {
      Grow(newest.nFrames);
    } else {
      m_nHistoryIndex[ch] = (m_nHistoryIndex[ch] + 1) % kHistory;
      m_History[ch][m_nHistoryIndex[ch]] = HistoryEntry{v, 1};
    }
  }
}

// With a newest run of 3 frames, framesAgo 3 starts with 4 remaining, steps past the 3 and finds
// the last 1 in the run before.
uint16_t cKeyState::GetHistory(int channel, int framesAgo) const {
  if (channel < 0 || channel > 1) return 0;
  int64_t remaining = static_cast<int64_t>(framesAgo) + 1;
  int entry = m_nHistoryIndex[channel];
  for (int i = 0; i < kHistory; ++i) {
    const int32_t frames = m_History[channel][entry].nFrames;
    if (remaining <= frames) break;
    remaining -= frames;
    entry = (entry + kHistory - 1) % kHistory;
  }
  return static_cast<uint16_t>(m_History[channel][entry].nValue);
}

void cKeyState::ResetEvents() {
  m_vDirEvents.assign(kDirLists, cVector<InputEvent>(kEvents));
  m_vButtonEvents.assign(kButtonLists, cVector<InputEvent>(kEvents));
}

void cKeyState::RecordEvent(cVector<InputEvent>& list, uint16_t value, uint16_t pattern, int bitTest) {
  const bool on = bitTest ? (value & pattern) != 0 : value == pattern;
  if (list.empty() || (list.front().nState != 0) != on) {
    // Newest first, always 32 entries: the oldest drops off the end.
    if (list.size() < static_cast<size_t>(kEvents)) list.emplace_back();
    std::rotate(list.begin(), list.end() - 1, list.end());
    list.front() = InputEvent{on ? 1 : 0, 1};
  } else {
    Grow(list.front().nFrames);
  }
}

void cKeyState::RecordEvents() {
  // Patterns match exactly, except 15, which matches any direction. For m_wDir 5, lists 5 and 9
  // are on, while those for 1 and 4 are off.
  static const uint16_t kDirPatterns[kDirLists] = {0, 1, 2, 4, 8, 5, 9, 6, 10, 15};
  for (int i = 0; i < kDirLists; ++i) RecordEvent(m_vDirEvents.At(i), m_wDir, kDirPatterns[i], i == 9);
  for (int i = 0; i < kButtonLists; ++i) {
    const uint16_t pattern = i == 0 ? 0 : static_cast<uint16_t>(1u << (i - 1));
    RecordEvent(m_vButtonEvents.At(i), m_wButton, pattern, i != 0);
  }
}

// Works from m_wDir, so it follows what KeyRepeat cleared, which m_nDirNum does not. Left wins
// over right and up over down.
int GetDirNum(const cKeyState& k) {
  int num = (k.m_wDir & kDirLeft) ? 4 : (k.m_wDir & kDirRight) ? 6 : 5;
  if (k.m_wDir & kDirUp) num -= 3;
  else if (k.m_wDir & kDirDown) num += 3;
  return num;
}

void PollKeyStates(cVector<cKeyState>& states) {
  // The script writes the key tables before the poll reads them, or its keys would arrive a frame
  // late.
  FeedInputScript();
  cKeyState& k = states.At(0);
  if (KeyConfig.m_bUse) k.PollKeyConfig(1, 60);
  else k.PollJoystick(0, 3, 60);
}
