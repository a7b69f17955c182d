#pragma once
// The player's controls: the input record polled once a frame (direction bits,
// button bits, the keypad-style direction number), the filters the menus and
// the play code build on (key repeat, one-shot buttons), a run-length history
// and the per-direction and per-button event lists the flow conditions read.
// Either fixed controls (arrows, Z X C V A S D F, joystick 0) or every binding
// of "user_data\KeyConfig.dat" are read.
#include <cstdint>

#include "host/game_controller.h"
#include "core/containers.h"
#include "records/project_paths.h"

// Direction bits.
enum : uint16_t { kDirLeft = 1, kDirRight = 2, kDirUp = 4, kDirDown = 8 };

// Joystick binding codes that name an axis direction instead of buttons.
enum : uint16_t { kAxisLeft = 256, kAxisRight = 512, kAxisUp = 1024, kAxisDown = 2048 };

// The key configuration: the 108-byte image of "user_data\KeyConfig.dat",
// little-endian, without a version. The player never writes it.
struct cKeyConfig {
  struct Binding {
    int32_t nDevice = 0;  // 8 keyboard, 0-7 joystick number
    uint16_t wCode = 0;   // virtual-key code, joystick button mask or axis code
    uint16_t wUnused = 0;
  };
  Binding m_Bind[12];  // left, right, up, down, button 1 .. button 8
  int32_t m_nBindCount = 0;
  int32_t m_nJoyCount = 0;
  int32_t m_bUse = 0;  // 0 fixed controls, nonzero these bindings

  static constexpr int kDeviceKeyboard = 8;
  static constexpr size_t kBytes = 108;
};

// The fixed controls, which are also the bindings of the default key
// configuration: left, right, up, down (the arrows), then the letter keys of
// buttons 1-8.
inline constexpr uint16_t kFixedKeys[12] = {37, 39, 38, 40, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

extern cKeyConfig KeyConfig;
inline const char* const kKeyConfigPath = DataPathTable[kPathKeyConfig];

void SetDefaultKeyConfig(cKeyConfig& config);
// Reads up to 108 bytes over the block (a shorter file changes only the
// fields it covers). 0 when the file cannot be read. A file that is there but
// cannot be read, or is not 108 bytes long, is reported once in the report log.
int LoadKeyConfig(const char* path, cKeyConfig& config);

// One entry of an event list: {0 released / 1 pressed, frames in that state}.
struct InputEvent {
  int32_t nState = 0;
  int32_t nFrames = 0;
};

class cKeyState {
 public:
  static constexpr int kHistory = 32;
  static constexpr int kEvents = 32;
  static constexpr int kDirLists = 10;
  static constexpr int kButtonLists = 9;

  cKeyState();

  void Reset();
  void SetRepeat(unsigned delay, unsigned interval);
  void InitButtonMap();

  // Fixed controls: mode 1 joystick, 2 keyboard, 3 both. 0 when the key
  // configuration is in use.
  int PollJoystick(int joystick, int mode, int coolDown);
  // The key configuration's bindings. 0 when it is not in use.
  int PollKeyConfig(int players, int coolDown);
  static int TestAxis(const host::JoyReading& r, int code);

  void ClearDir();
  void ClearButtons();
  void KeyRepeat();
  void KeyTrigger(uint16_t mask);

  void ClearHistory();
  void RecordHistory();
  uint16_t GetHistory(int channel, int framesAgo) const;

  void ResetEvents();
  void RecordEvents();
  static void RecordEvent(cVector<InputEvent>& list, uint16_t value, uint16_t pattern, int bitTest);

  struct HistoryEntry {
    int16_t nValue = 0;
    int32_t nFrames = 0;
  };

  uint16_t m_wDir = 0;
  uint16_t m_wButton = 0;
  uint16_t m_wDirShift = 0;
  HistoryEntry m_History[2][kHistory] = {};
  int m_nHistoryIndex[2] = {};
  cVector<cVector<InputEvent>> m_vDirEvents;
  cVector<cVector<InputEvent>> m_vButtonEvents;
  int m_nDirNum = 5;
  int m_nRepeatCount[2] = {};
  unsigned m_nRepeatDelay = 0;
  unsigned m_nRepeatInterval = 1;
  int m_bTrigger = 0;
  uint16_t m_wButtonMap[8] = {};
  int m_bJoyOk = 0;
  int m_nJoyCoolDown = 0;

 private:
  void RepeatPair(int pair, uint16_t bits, uint16_t previous);
};

// The input records: exactly one.
extern cVector<cKeyState> KeyStates;

// 4 left, 6 right, else 5; then -3 up, +3 down.
int GetDirNum(const cKeyState& k);

// The frame's poll of record 0 (the scene manager's PollInput): the input
// script first when one plays, then the configured or the fixed controls.
void PollKeyStates(cVector<cKeyState>& states);
