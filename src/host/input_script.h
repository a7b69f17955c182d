#pragma once
// The --input script: controller 0 played from timed key states.
//
//   # comment
//   FRAME KEY KEY ...
//
// From frame FRAME on (frames of the thread that runs frames, counted from 0)
// exactly the listed keys are held, until the next line; a line with no keys
// releases all. Frames never go back. Key names: left right up down b1 ... b8
// space f1 f2 f3 escape enter.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

enum ScriptKey : int {
  kScriptLeft,
  kScriptRight,
  kScriptUp,
  kScriptDown,
  kScriptB1,  // b1 .. b8 follow in order
  kScriptSpace = kScriptB1 + 8,
  kScriptF1,
  kScriptF2,
  kScriptF3,
  kScriptEscape,
  kScriptEnter,
  kScriptKeyCount,
};

class InputScript {
 public:
  // False with a message naming the line when the text is not a script.
  bool Parse(const std::string& text, std::string* error);
  // A regular file or a pipe of at most kMaxScriptBytes. A FIFO that no
  // writer has open yet is waited for (`waiting` is called once, as the wait
  // begins) until one comes or a termination request does. A name that
  // leads to a standard stream closed at start is refused, as an output to
  // it is.
  bool LoadFile(const std::string& hostPath, std::string* error, const std::function<void()>& waiting = {});
  static constexpr size_t kMaxScriptBytes = 16u << 20;

  // The keys held on `frame`, one bit per ScriptKey.
  uint32_t KeysAt(int64_t frame) const;

 private:
  std::vector<std::pair<int64_t, uint32_t>> m_steps;  // frame, keys; frames ascending
};

}  // namespace host
