#pragma once
// The C runtime's linear congruential generator, re-implemented exactly:
// seed = seed * 214013 + 2531011, value = (seed >> 16) & 0x7FFF.
// Instead of one seed per OS thread, the program keeps contexts (the game's,
// the drawing's, the waiting loops') and each thread draws from its active one.
#include <cstdint>

namespace host {

struct RandContext {
  uint32_t seed = 1;  // a fresh context starts at 1, as a fresh thread does
};

// The calling thread's active context (a private one per thread by default).
RandContext& ActiveRand();

void SeedRand(uint32_t seed);   // srand on the active context
int Rand();                     // rand on the active context: 0..32767

// Makes `ctx` the calling thread's active context for the scope.
class ScopedRandContext {
 public:
  explicit ScopedRandContext(RandContext& ctx);
  ~ScopedRandContext();
  ScopedRandContext(const ScopedRandContext&) = delete;
  ScopedRandContext& operator=(const ScopedRandContext&) = delete;

 private:
  RandContext* m_prev;
};

}  // namespace host
