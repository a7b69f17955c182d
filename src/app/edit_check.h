#pragma once
// The length and line rules of a bound edit box, as one pure step: the text
// the box holds after a change goes in, the text and selection to show come
// out. Texts are CP932 bytes; lines end at CR and breaks are CR LF.
#include <string>

struct EditLimits {
  int nMaxChars = 0;   // room for the text in characters plus 1 (0: 4096)
  int nLineChars = 0;  // characters per line (0: 1024)
  int nMaxLines = 0;   // lines (0: 32)
  bool bDbcs = false;  // count double-byte characters as one, not bytes
};

struct EditState {
  std::string text;
  int selStart = 0;  // byte offsets, start <= end
  int selEnd = 0;
};

// `now` is the box after the change, `accepted` the last text the check let
// through. `bInitial` marks the check right after binding (an over-long text
// is shortened instead of undone); `bBackspace` says the change came from
// the Backspace key. The result never holds half a double-byte character and
// its selection lies on character boundaries within the text.
EditState CheckEdit(const EditState& now, const std::string& accepted, const EditLimits& limits, bool bInitial,
                    bool bBackspace);

// The bytes a bound edit hands back to its string: the box's text cut at
// this many bytes (2 * nMaxChars - 2 with double-byte counting, else
// nMaxChars - 1).
int EditReadLimit(const EditLimits& limits);
