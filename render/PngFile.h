#pragma once
// Pictures written as 8-bit RGBA PNG files with libpng, whole or not at all (OutputFile).

#include "OutputFile.h"
#include "Render.h"

#include <string>

// Throws std::runtime_error (EInOutError from the file itself) naming the file when it
// cannot be written. `placing` as OutputFile takes it.
void WritePng(const std::string& path, const Picture& picture,
              OutputFile::Placing placing = OutputFile::Placing::kReplace);
