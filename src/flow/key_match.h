#pragma once
// Key conditions of flows: input sequences matched backwards through the
// per-key event history of an input record, like a fighting game's command
// inputs. Only entries 0-18 of a key step are read: ten direction lists
// (0 neutral, 1-8, 9 any) and nine button lists.
#include "records/containers.h"

class cKeyState;
class cKeyStep;

// One history cursor per direction and button list: entry e, r frames into it.
struct KeyCursor {
  int e = 0;
  int r = 0;
};
struct KeyCursors {
  KeyCursor dir[10];
  KeyCursor button[9];
};

// The cursors at the present of every list of `input`.
void InitKeyCursors(KeyCursors& cur, const cKeyState& input);
// Moves every cursor m frames (m <= 0 back, m > 0 forward). Always 1.
int StepKeyHistory(KeyCursors& cur, const cKeyState& input, int m);
// One key of a step against one history entry of `c` frames.
int KeyEventMatches(int nState, int c, const cKeyStep& step, int nWanted);
// One step at the cursors; d gets the matched duration by the join rule.
// bFaceLeft applies the step's mirror byte.
int MatchKeyStep(const cKeyStep& step, const KeyCursors& cur, int& d, const cKeyState& input, int bFaceLeft);
// The whole sequence, last step at the present. bRepeatMatched: repeat mode
// with the previous check matched (the last step alone then suffices).
int MatchKeySequence(const cVector<cKeyStep*>& steps, int nTolerance, const cKeyState& input,
                     int bFaceLeft, int bRepeatMatched);

// The first direction list 0..9 whose newest entry is pressed; 0 for none.
int GetInputDirIndex(const cKeyState& input);
// The hero's single-step test: newest entries only, no durations, no mirror.
int CheckKeysNow(const cKeyState& input, const cKeyStep& step);
