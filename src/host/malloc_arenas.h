#pragma once
// How the C library's allocator spends the process's address space.

namespace host {

// Every thread allocates from the one arena of the C library's allocator.
// Each further arena reserves 64 MB of address space when a thread first
// allocates, as many as the limit (ulimit -v) leaves room for: under a higher
// limit more of them were reserved and left less for the pictures, so the
// story needed more the more it was given. Small blocks stay quick through
// the allocator's per-thread caches; large ones are mappings of their own.
// Called early in main, before any thread starts.
void UseOneMallocArena();

}  // namespace host
