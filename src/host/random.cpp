/*
 * Draws step the context of the innermost live scope, or else the thread's own.
 */
#include "host/random.h"

namespace host {
namespace {
thread_local RandContext tOwn;
thread_local RandContext* tActive = nullptr;
}  // namespace

RandContext& ActiveRand() { return tActive ? *tActive : tOwn; }

void SeedRand(uint32_t seed) { ActiveRand().seed = seed; }

int Rand() {
  RandContext& c = ActiveRand();
  // From seed 1 the seed becomes 2745024, and 2745024 >> 16 returns 41.
  c.seed = c.seed * 214013u + 2531011u;
  return static_cast<int>((c.seed >> 16) & 0x7FFF);
}

ScopedRandContext::ScopedRandContext(RandContext& ctx) : m_prev(tActive) { tActive = &ctx; }
ScopedRandContext::~ScopedRandContext() { tActive = m_prev; }

}  // namespace host
