#pragma once
// What every program of the system does first, before it starts any thread.

namespace kv {

// Keeps the memory of one picture decode for the next: the C library otherwise maps each large
// decoder buffer fresh and returns it when the picture is done, so the kernel faults and clears
// it again for every picture. Blocks up to the largest size the allocator allows stay in its
// heaps, and freed memory at a heap's end is kept up to a generous bound instead of being handed
// back at once. Safe to call more than once; only the first call acts.
void PrepareProcessMemory();

}  // namespace kv
