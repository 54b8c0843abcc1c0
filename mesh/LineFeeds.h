#pragma once
// Counting line feeds, for the places of a file's lines and for the threads that share a
// large frame's lines out.

#include <cstdint>

// The line feeds in [begin, end).
std::int64_t CountLineFeeds(const char* begin, const char* end);
