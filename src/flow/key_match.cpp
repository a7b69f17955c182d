/*
 * Matches key sequences against each key's history, a list of pressed and released entries, newest
 * first, with their lengths in frames. A cursor per list marks an entry and how many of its frames
 * had passed at the moment looked at. MatchKeySequence starts the cursors at the present, tests
 * the last step, moves them all back by the duration that matched and tests the step before.
 * CheckKeysNow and GetInputDirIndex read the newest entries directly, without cursors.
 */
#include "flow/key_match.h"

#include "app/key_state.h"
#include "records/key_step.h"
#include "records/system_switches.h"

namespace {

constexpr int kEntries = cKeyState::kEvents;  // 32 per list

const cVector<InputEvent>* DirList(const cKeyState& in, int k) {
  if (k < 0 || static_cast<size_t>(k) >= in.m_vDirEvents.size()) return nullptr;
  return &in.m_vDirEvents[static_cast<size_t>(k)];
}
const cVector<InputEvent>* ButtonList(const cKeyState& in, int k) {
  if (k < 0 || static_cast<size_t>(k) >= in.m_vButtonEvents.size()) return nullptr;
  return &in.m_vButtonEvents[static_cast<size_t>(k)];
}

int Frames(const cVector<InputEvent>& list, int e) {
  return e >= 0 && static_cast<size_t>(e) < list.size() ? list[static_cast<size_t>(e)].nFrames : 0;
}

void InitCursor(KeyCursor& c, const cVector<InputEvent>* list) {
  c.e = 0;
  c.r = list != nullptr ? Frames(*list, 0) : 0;
}

void StepCursor(KeyCursor& c, const cVector<InputEvent>* list, int m) {
  if (list == nullptr) return;
  const int len = static_cast<int>(list->size());
  if (m <= 0) {
    // With lengths 5 and 8, newest first, going 7 frames back from r = 5 gives -2, and entry 1
    // adds 8: the cursor stands at r = 6 there.
    c.r += m;
    while (c.r < 0) {
      if (c.e + 1 >= kEntries || c.e + 1 >= len) {
        // The history has run out: the cursor stays before its oldest entry
        // and nothing matches there.
        c.e = (len < kEntries ? len : kEntries) - 1;
        if (c.e < 0) c.e = 0;
        break;
      }
      ++c.e;
      c.r += Frames(*list, c.e);
    }
    // At 0 frames the entry has not begun yet, so the older one is current with its whole length.
    // Without this step a released key would miss, as KeyEventMatches wants c above 0.
    if (c.r == 0 && c.e + 1 < len) {
      ++c.e;
      c.r = Frames(*list, c.e);
    }
  } else {
    c.r += m;
    // The way forward again: r = 6 in entry 1 plus 7 is 13, past its 8 frames, which leaves r = 5
    // in entry 0.
    while (c.r > Frames(*list, c.e)) {
      if (c.e == 0) break;
      c.r -= Frames(*list, c.e);
      --c.e;
    }
  }
}

// Left and right exchanged for a mirrored step tested on a character facing left.
int MirrorDir(int k) {
  switch (k) {
    case 1: return 2;
    case 2: return 1;
    case 5: return 7;
    case 7: return 5;
    case 6: return 8;
    case 8: return 6;
    default: return k;
  }
}

// nJoin 0 wants no miss, 1 at least one match, 2 exactly one; other values pass. A step that asks
// for no key passes under 0 and fails under 1 and 2.
int JoinResult(int nJoin, int nMatch, int nMiss) {
  switch (nJoin) {
    case 0: return nMiss == 0;
    case 1: return nMatch >= 1;
    case 2: return nMatch == 1;
    default: return 1;
  }
}

}  // namespace

void InitKeyCursors(KeyCursors& cur, const cKeyState& input) {
  for (int k = 0; k < 10; ++k) InitCursor(cur.dir[k], DirList(input, k));
  for (int k = 0; k < 9; ++k) InitCursor(cur.button[k], ButtonList(input, k));
}

int StepKeyHistory(KeyCursors& cur, const cKeyState& input, int m) {
  for (int k = 0; k < 10; ++k) StepCursor(cur.dir[k], DirList(input, k), m);
  for (int k = 0; k < 9; ++k) StepCursor(cur.button[k], ButtonList(input, k), m);
  return 1;
}

// For a cursor in the past, c counts the frames up to that moment, not the entry's full length, so
// a press that went on longer can still fit the maximum.
int KeyEventMatches(int nState, int c, const cKeyStep& step, int nWanted) {
  if (nWanted == 1 && nState != 0) {
    if (step.m_bAnyLength) return c > 0;
    return step.m_nMinFrames <= c && c <= step.m_nMaxFrames;
  }
  if (nWanted == 2) return nState == 0 && c > 0;
  return 0;
}

int MatchKeyStep(const cKeyStep& step, const KeyCursors& cur, int& d, const cKeyState& input, int bFaceLeft) {
  d = 0;
  int nMatch = 0, nMiss = 0;
  const int nKeys = static_cast<int>(step.m_vKey.size()) < cKeyStep::kKeys ? static_cast<int>(step.m_vKey.size())
                                                                            : cKeyStep::kKeys;
  for (int k = 0; k < nKeys; ++k) {
    const int wanted = step.m_vKey[static_cast<size_t>(k)];
    if (wanted == 0) continue;
    const cVector<InputEvent>* list;
    const KeyCursor* c;
    if (k < 10) {
      const int l = step.m_bMirror == 1 && bFaceLeft ? MirrorDir(k) : k;
      list = DirList(input, l);
      c = &cur.dir[l];
    } else {
      list = ButtonList(input, k - 10);
      c = &cur.button[k - 10];
    }
    bool ok = false;
    if (list != nullptr && c->r >= 0 && c->e >= 0 && static_cast<size_t>(c->e) < list->size())
      ok = KeyEventMatches((*list)[static_cast<size_t>(c->e)].nState, c->r, step, wanted);
    if (!ok) {
      ++nMiss;
      continue;
    }
    ++nMatch;
    // d is how far the sequence steps back next. Keys matched for 6 and 4 frames give 4 under join
    // 0, the time both lasted together, and 6 under join 1.
    switch (step.m_nKeyJoin) {
      case 0: d = (d == 0 || c->r < d) ? c->r : d; break;
      case 1: d = c->r > d ? c->r : d; break;
      case 2: d = c->r; break;
      default: break;
    }
  }
  return JoinResult(step.m_nKeyJoin, nMatch, nMiss);
}

int MatchKeySequence(const cVector<cKeyStep*>& steps, int nTolerance, const cKeyState& input, int bFaceLeft,
                     int bRepeatMatched) {
  const int n = static_cast<int>(steps.size());
  if (n == 0) return 1;
  KeyCursors cur;
  InitKeyCursors(cur, input);
  for (int i = n - 1; i >= 0; --i) {
    const cKeyStep& step = *steps[static_cast<size_t>(i)];
    int d = 0;
    if (i == n - 1) {
      if (!MatchKeyStep(step, cur, d, input, bFaceLeft)) return 0;
      if (bRepeatMatched) return 1;
    } else if (!MatchKeyStep(step, cur, d, input, bFaceLeft)) {
      if (nTolerance <= 0) return 0;
      int moves = 0;
      bool matched = false;
      // Looks for the step up to nTolerance frames earlier, one frame at a time, which allows a
      // gap between two steps.
      for (int t = 0; t < nTolerance; ++t) {
        StepKeyHistory(cur, input, -1);
        ++moves;
        if (MatchKeyStep(step, cur, d, input, bFaceLeft)) {
          matched = true;
          break;
        }
      }
      if (!matched) {
        // Undoes the search and tries one frame later instead, where this step may overlap the one
        // after it.
        StepKeyHistory(cur, input, moves);
        StepKeyHistory(cur, input, 1);
        if (!MatchKeyStep(step, cur, d, input, bFaceLeft)) return 0;
        // Unless the switch allows overlap, a frame where the following step matches too is
        // refused.
        if (!KeyStepOverlap(SystemData) && i + 1 < n) {
          int d2 = 0;
          if (MatchKeyStep(*steps[static_cast<size_t>(i + 1)], cur, d2, input, bFaceLeft)) return 0;
        }
      }
    }
    if (i == 0) return 1;
    StepKeyHistory(cur, input, -d);
  }
  return 1;
}

// The result 0 stands both for list 0 being active and for no active list, so a caller cannot tell
// these apart.
int GetInputDirIndex(const cKeyState& input) {
  for (int k = 0; k < 10; ++k) {
    const cVector<InputEvent>* list = DirList(input, k);
    if (list != nullptr && !list->empty() && (*list)[0].nState != 0) return k;
  }
  return 0;
}

int CheckKeysNow(const cKeyState& input, const cKeyStep& step) {
  int nMatch = 0, nMiss = 0;
  const int nKeys = static_cast<int>(step.m_vKey.size()) < cKeyStep::kKeys ? static_cast<int>(step.m_vKey.size())
                                                                            : cKeyStep::kKeys;
  for (int k = 0; k < nKeys; ++k) {
    const int wanted = step.m_vKey[static_cast<size_t>(k)];
    if (wanted == 0) continue;
    const cVector<InputEvent>* list = k < 10 ? DirList(input, k) : ButtonList(input, k - 10);
    // A missing or empty list counts as released and so satisfies a wanted 2, whereas MatchKeyStep
    // counts it as a miss.
    const int state = list != nullptr && !list->empty() ? (*list)[0].nState : 0;
    const bool ok = (wanted == 1 && state != 0) || (wanted == 2 && state == 0);
    if (ok) {
      ++nMatch;
      if (step.m_nKeyJoin == 1) break;
    } else {
      ++nMiss;
    }
  }
  return JoinResult(step.m_nKeyJoin, nMatch, nMiss);
}
