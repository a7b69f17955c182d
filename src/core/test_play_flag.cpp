/*
 * Gives the test-play flag its one definition, zero at start.
 */
#include "core/test_play_flag.h"

std::atomic<int> bTestPlay{0};
