#include "app/input_script_feed.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/key_state.h"
#include "app/main_window.h"
#include "core/window_messages.h"
#include "host/game_controller.h"
#include "host/input_events.h"
#include "host/input_script.h"
#include "host/virtual_keys.h"

namespace {

// Set before the frame thread starts, read only by it afterwards.
std::unique_ptr<host::InputScript> gScript;
int64_t gPoll = 0;
// The keyboard keys the script held at the last poll.
std::vector<uint32_t> gHeldKeys;

// As an output says that it waits for its reader.
void TellWaitingForWriter(const std::string& file) {
  std::fprintf(stderr, "tumblewright: waiting for a writer of %s\n", file.c_str());
}

}  // namespace

bool StartInputScript(const std::string& hostPath, std::string* error) {
  auto script = std::make_unique<host::InputScript>();
  if (!script->LoadFile(hostPath, error, [&hostPath] { TellWaitingForWriter(hostPath); })) return false;
  gScript = std::move(script);
  gPoll = 0;
  gHeldKeys.clear();
  host::SetKeyboardFeed(false);
  return true;
}

void StopInputScript() {
  gScript.reset();
  host::ClearScriptedJoysticks();
  host::ReleaseAllVirtualKeys();
  host::SetKeyboardFeed(true);
}

bool InputScriptPlaying() { return gScript != nullptr; }

void ApplyScriptKeys(uint32_t keys) {
  host::ReleaseAllVirtualKeys();
  std::vector<uint32_t> held;
  auto press = [&held](uint32_t vk) {
    host::SetVirtualKey(vk, true);
    held.push_back(vk);
  };
  host::JoyReading pads[host::kMaxJoysticks];
  const cKeyConfig& c = KeyConfig;
  for (int i = 0; i < 12; ++i) {
    if (!(keys & (1u << (host::kScriptLeft + i)))) continue;
    if (!c.m_bUse) {
      press(kFixedKeys[i]);
      continue;
    }
    const cKeyConfig::Binding& b = c.m_Bind[i];
    if (b.nDevice == cKeyConfig::kDeviceKeyboard) {
      press(b.wCode);
    } else if (b.nDevice >= 0 && b.nDevice < host::kMaxJoysticks) {
      host::JoyReading& p = pads[b.nDevice];
      switch (b.wCode) {
        case kAxisLeft: p.x = 0; break;
        case kAxisRight: p.x = 65535; break;
        case kAxisUp: p.y = 0; break;
        case kAxisDown: p.y = 65535; break;
        default: p.buttons |= b.wCode; break;
      }
    }
  }
  static const struct {
    int key;
    uint32_t vk;
  } kPlain[] = {{host::kScriptSpace, host::kVkSpace},   {host::kScriptF1, host::kVkF1},
                {host::kScriptF2, host::kVkF1 + 1},     {host::kScriptF3, host::kVkF1 + 2},
                {host::kScriptEscape, host::kVkEscape}, {host::kScriptEnter, host::kVkReturn}};
  for (const auto& k : kPlain) {
    if (keys & (1u << k.key)) press(k.vk);
  }
  // A key going down reaches the main window as the real key's press does
  // (Escape closes the program in order).
  for (uint32_t vk : held)
    if (std::find(gHeldKeys.begin(), gHeldKeys.end(), vk) == gHeldKeys.end()) PostMainWindow(WM_KEYDOWN, vk, 0);
  gHeldKeys = std::move(held);
  // Every pad reads as the script says (neutral when nothing is held), so a
  // real device never changes a scripted run.
  for (int j = 0; j < host::kMaxJoysticks; ++j) host::SetScriptedJoystick(j, &pads[j]);
}

void FeedInputScript() {
  if (!gScript) return;
  ApplyScriptKeys(gScript->KeysAt(gPoll));
  ++gPoll;
}
