#pragma once
// The expression language of the code command: integer constants, common
// variables C1-C1000, stage variables S1-S1000, the statuses of the running
// character ("my"), its target slots ("tg", "tg1"-"tg4") and player 1
// ("pl"), the system values, the operators = + - * / %, parentheses and
// rand(a, b). Words are separated by spaces. Assignments write through at
// once, clamped to the target's range.
#include <string>

class cChara;

// Evaluates one expression with `c` as the running character: 1 when it was
// evaluated, 0 after an error (shown in a box; assignments already made stay).
// A change of the running character's HP or SP shows its gauge.
int EvalCode(const std::string& text, cChara& c);
