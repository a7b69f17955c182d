/*
 * Caps the C library's malloc at one arena for all threads.
 */
#include "host/malloc_arenas.h"

#include <malloc.h>

namespace host {

void UseOneMallocArena() { ::mallopt(M_ARENA_MAX, 1); }

}  // namespace host
