#pragma once
// `gms thumbnail`: a file manager's picture of a GMS file or of any model the viewer opens
// (its first pose, imported as the viewer imports it). It is called on whatever file
// carries the name, so it reads regular files only, under a cap on memory and a limit on
// time, and fails with a message and a non-zero exit rather than hang or crash.

#include <string>

// The time a thumbnail may take; a file manager gives up long before this.
inline constexpr unsigned kThumbnailSeconds = 5;

struct ThumbnailOptions {
    int Size = 128;
    std::string Input, Output;
    bool Transparent = false;
    bool Plain = false; // an imported model in the viewer's colours, not its own
};

// Sets the process's limit on memory (for the rest of its life) and on time (until it
// returns: past it the process ends with exit status 1), then renders frame 0 (a model's
// first pose) framed in a square of Size pixels. Throws std::runtime_error, EInOutError or
// EOutOfMemory.
void MakeThumbnail(const ThumbnailOptions& options);
