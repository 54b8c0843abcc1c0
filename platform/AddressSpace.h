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

// Right before the first GL context is made: llvmpipe's threads (LP_NUM_THREADS, unless it
// is set already) fitted to half the room the limit leaves, the other half kept for the
// frames and pictures, or none after ShareCoresWithOtherRenderers. Throws
// std::runtime_error naming the limit when the room left cannot hold the renderer.
void FitRendererToAddressSpace();

// In a process that is one of many drawing side by side, a process on every core (a
// batch's workers): llvmpipe draws on the drawing thread alone, with no thread of its own
// to start, wait for and map per core, unless LP_NUM_THREADS says otherwise.
void ShareCoresWithOtherRenderers();
// Whether it was called: the process is to draw and encode on one core.
bool SharingCoresWithOtherRenderers();

// How many threads of a pool that take `bytesEach` besides their stacks fit in half the room
// the limit leaves; 0 under no limit, for as many as the machine has.
int ThreadsThatFit(std::uint64_t bytesEach);
