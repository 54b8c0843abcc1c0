#pragma once
// `gms thumbnail`: a file manager's picture of a GMS file or of any model the viewer opens
// (its first pose, imported as the viewer imports it). It is called on whatever file
// carries the name, so it reads regular files only, under a cap on memory and a limit on
// time, and fails with a message and a non-zero exit rather than hang or crash.

#include <string>

struct ThumbnailOptions {
    int Size = 128;
    std::string Input, Output;
    bool Transparent = false;
    bool Plain = false; // an imported model in the viewer's colours, not its own
};

// Sets the process's limits (for the rest of its life), then renders frame 0 (a model's
// first pose) framed in a square of Size pixels and ends the process with exit status 0
// once the picture is in place. Throws std::runtime_error, EInOutError or EOutOfMemory.
[[noreturn]] void MakeThumbnail(const ThumbnailOptions& options);
