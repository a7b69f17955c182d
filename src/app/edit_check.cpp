#include "app/edit_check.h"

#include <algorithm>

#include "core/text.h"
#include "host/cp932.h"

namespace {

int MaxChars(const EditLimits& l) { return l.nMaxChars == 0 ? 4096 : l.nMaxChars; }
int LineChars(const EditLimits& l) { return l.nLineChars == 0 ? 1024 : l.nLineChars; }
int MaxLines(const EditLimits& l) { return l.nMaxLines == 0 ? 32 : l.nMaxLines; }

// A lone lead byte counts as one character, as SjisCharCount counts it.
int Length(const std::string& s, bool dbcs) {
  return dbcs ? SjisCharCount(s.c_str()) : static_cast<int>(s.size());
}

int LineCount(const std::string& s) {
  if (s.empty()) return 0;
  return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\r'));
}

// The start of the character that holds byte `pos` (a forward scan, since a
// trail byte can look like a lead byte).
int CharStart(const std::string& s, int pos) {
  int i = 0;
  while (i < pos) {
    int step = (i + 1 < static_cast<int>(s.size()) && IsSjisPair(s.c_str() + i)) ? 2 : 1;
    if (i + step > pos) return i;
    i += step;
  }
  return i;
}

// Drops a lead byte left without its trail at the end of a line (or of the
// text), keeping the selection inside.
void DropHalfCharacters(EditState& st) {
  std::string out;
  std::string& s = st.text;
  int removedBeforeStart = 0, removedBeforeEnd = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (host::IsSjisLead(c)) {
      if (i + 1 < s.size() && IsSjisPair(s.c_str() + i)) {
        out.append(s, i, 2);
        i += 2;
        continue;
      }
      if (static_cast<int>(i) < st.selStart) ++removedBeforeStart;
      if (static_cast<int>(i) < st.selEnd) ++removedBeforeEnd;
      ++i;
      continue;
    }
    out.push_back(s[i]);
    ++i;
  }
  st.selStart -= removedBeforeStart;
  st.selEnd -= removedBeforeEnd;
  s = std::move(out);
}

void ShiftFrom(EditState& st, int at, int by) {
  if (st.selStart >= at) st.selStart += by;
  if (st.selEnd >= at) st.selEnd += by;
}

// Breaks lines longer than the limit, visiting at most nMaxLines of them.
void BreakLines(EditState& st, const EditLimits& l) {
  std::string& t = st.text;
  const int lineChars = LineChars(l);
  const int budget = l.bDbcs ? 2 * lineChars : lineChars;
  size_t pos = 0;
  for (int visited = 0; visited < MaxLines(l) && pos <= t.size(); ++visited) {
    size_t end = t.find('\r', pos);
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(pos, end - pos);
    if (Length(line, l.bDbcs) <= lineChars) {
      if (end >= t.size()) break;
      pos = end + ((end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1);
      continue;
    }
    std::string keep = line;
    for (int removed = 0; Length(keep, l.bDbcs) > lineChars && removed < budget; ++removed) keep.pop_back();
    size_t at = pos + keep.size();
    t.insert(at, "\r\n");
    ShiftFrom(st, static_cast<int>(at), 2);
    size_t rest = at + 2;
    // The rest joins the next line, which is visited next.
    size_t next = t.find('\r', rest);
    if (next != std::string::npos && next + 1 < t.size() && t[next + 1] == '\n') {
      t.erase(next, 2);
      if (st.selStart > static_cast<int>(next)) st.selStart = std::max(static_cast<int>(next), st.selStart - 2);
      if (st.selEnd > static_cast<int>(next)) st.selEnd = std::max(static_cast<int>(next), st.selEnd - 2);
    }
    pos = rest;
  }
}

}  // namespace

int EditReadLimit(const EditLimits& l) { return l.bDbcs ? 2 * MaxChars(l) - 2 : MaxChars(l) - 1; }

EditState CheckEdit(const EditState& now, const std::string& accepted, const EditLimits& l, bool bInitial,
                    bool bBackspace) {
  EditState st = now;
  int limit = std::max(0, EditReadLimit(l));
  if (static_cast<int>(st.text.size()) > limit) st.text.resize(limit);
  if (st.selStart > st.selEnd) std::swap(st.selStart, st.selEnd);

  bool done = false;
  if (l.nMaxLines <= 0 && l.nLineChars <= 0 && l.nMaxLines != 0 && l.nLineChars != 0) done = true;

  // Backspace that deleted a line break: the joined line must fit.
  if (!done && bBackspace && st.selStart == st.selEnd && st.text.size() + 2 == accepted.size() &&
      LineCount(st.text) < LineCount(accepted)) {
    int caret = std::min<int>(st.selStart, static_cast<int>(accepted.size()));
    size_t cr = caret > 0 ? accepted.rfind('\r', caret - 1) : std::string::npos;
    size_t from = cr == std::string::npos ? 0 : cr + 1;
    if (from < static_cast<size_t>(caret) && accepted[from] == '\n') ++from;
    std::string part = accepted.substr(from, caret - from);
    if (Length(part, l.bDbcs) >= LineChars(l)) {
      st.text = accepted;
      done = true;
    }
  }

  if (!done) {
    BreakLines(st, l);
    if (LineCount(st.text) > MaxLines(l)) {
      if (bInitial) {
        st.text = accepted;
        const int most = l.bDbcs ? 2 * LineChars(l) : LineChars(l);
        for (int n = 0; n < most && Length(st.text, l.bDbcs) > LineChars(l); ++n) st.text.pop_back();
      } else {
        st.text = accepted;
      }
    }
  }

  // Half characters are never kept; the selection stays on character
  // boundaries, off the LF of a break, inside the text.
  DropHalfCharacters(st);
  const int size = static_cast<int>(st.text.size());
  for (int* p : {&st.selStart, &st.selEnd}) {
    *p = std::clamp(*p, 0, size);
    if (*p < size && st.text[*p] == '\n' && *p > 0 && st.text[*p - 1] == '\r') ++*p;
    *p = CharStart(st.text, *p);
    if (*p > 0 && *p < size && st.text[*p] == '\n' && st.text[*p - 1] == '\r') ++*p;
  }
  return st;
}
