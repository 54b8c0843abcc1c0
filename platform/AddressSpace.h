#pragma once
// A caller's limit on address space (ulimit -v) met by the programs that draw with Mesa's
// software renderer, llvmpipe, with a picture or a message instead of a crash: llvmpipe
// starts a thread per core and does not check what its allocations return, and the C
// library reserves 64 MiB of address space for each thread's own arena, so that 15 cores
// took 2.5 GiB to draw one small frame. Under no limit these do nothing. Plain C++.

#include <cstdint>

// First thing in main, before any thread: under a limit every thread allocates from the one
// arena.
void ShareMallocArenaUnderLimit();

// Before the first GL context is made: the threads llvmpipe is to draw on besides the drawing
// thread (0: on that thread alone), where the caller knows better than one a core, as a
// video's drawing does. LP_NUM_THREADS in the environment still has the last word.
void SetRendererThreads(int threads);

// Right before the first GL context is made: llvmpipe's threads (LP_NUM_THREADS, unless it
// is set already) as SetRendererThreads asked, and under a limit no more than fit half the
// room it leaves, the other half kept for the frames and pictures. Throws std::runtime_error naming
// the limit when the room left cannot hold the renderer.
void FitRendererToAddressSpace();

// How many threads of a pool that take `bytesEach` besides their stacks fit in half the room
// the limit leaves; 0 under no limit, for as many as the machine has.
int ThreadsThatFit(std::uint64_t bytesEach);
