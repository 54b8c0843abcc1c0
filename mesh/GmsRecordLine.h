#pragma once
// Record lines of three reals in their usual form, read many at a time with the vector
// instructions of the processor, where it has them (AVX2). Each line's tokens are found
// first, from masks of its blanks, so that no number's scan waits on the one before and no
// branch turns on a number's length (which varies from number to number and, taken one
// byte run at a time, is mispredicted about every other number). A line of any other form
// stops the run, for the general path to read from its start; every value read here is
// the one the general path gives.

#include <cstdint>

// Reads consecutive lines from p, each of three reals [-]d.f with 1 to 14 digits of
// fraction, blanks between them and nothing but blanks after them, into `values` (three
// for each), at most `most` lines; p moves past the lines read. Stops at the first line of
// another form, or one that does not lie wholly in the 64 bytes at its start, or when
// fewer than 68 bytes are left before `end`. Reads 16 bytes in front of each line, which
// must lie at or after `begin`. Returns the count of lines read: 0 where the processor
// lacks the instructions.
int ReadRealLines(const char*& p, const char* begin, const char* end, float* values, int most);

// The same for lines of three integers, each 1 to 7 plain digits with a value from 1 to
// `limit` (the corners of faces that the frame holds); any other line stops the run.
int ReadIntegerLines(const char*& p, const char* begin, const char* end, std::int32_t* values,
                     int most, std::int32_t limit);
