#pragma once
// The C library's allocator held at one steady state for a program that draws frame after
// frame with Mesa's software renderer, which takes and frees buffers of megabytes for every
// frame. glibc hands memory back to the kernel (and maps a large block afresh) by
// thresholds that it raises itself only once a block of its largest size has been freed:
// so the same figure drew at 9 to 10 frames a second where the program had freed no such
// block while it loaded the figure, 11 to 12 where it had, its frames then costing twice
// the page faults. Plain C++.

// First thing in main, before any allocation: the thresholds glibc's own would reach, the
// largest block that comes from the heap 32 MiB and the free memory kept at its top 64 MiB.
void SteadyMallocThresholds();
