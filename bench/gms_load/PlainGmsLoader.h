#pragma once
// The simple baseline of the load benchmark: a GMS loader as anyone would write it in an
// afternoon -- the whole file read at once, std::from_chars for every number, one thread --
// for files as the writer makes them (one record a line, no surprises).

#include "MeshFrame.h"

#include <string>
#include <vector>

std::vector<MeshFrame> LoadPlainGms(const std::string& path);
