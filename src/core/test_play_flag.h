#pragma once
// 1 when the run plays a stage given at start-up (the editor's test play):
// that stage has unlimited lives and shows every ranking kind it has.
#include <atomic>

extern std::atomic<int> bTestPlay;
