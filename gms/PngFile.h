#pragma once
// Pictures written as 8-bit RGBA PNG files with libpng.

#include "Render.h"

#include <string>

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::string& path, const Picture& picture);
