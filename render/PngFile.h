#pragma once
// Pictures written as 8-bit RGBA PNG files with libpng, whole or not at all (OutputFile).

#include "Render.h"

#include <string>

// Throws std::runtime_error (EInOutError from the file itself) naming the file when it
// cannot be written.
void WritePng(const std::string& path, const Picture& picture);
