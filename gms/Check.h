#pragma once
// `gms check`: the reader's verdict on GMS files with places, as compilers print them
// ("dance.gms:1234:7: Invalid numeric input: "1,5""), and warnings with places: faces
// dropped, a block the file ends inside, a block that runs on into the next, coordinates
// that are not finite, an infinite Extent, degenerate triangles, face normals against the
// winding and normals far from unit length. One warning per kind and frame, at its first
// place, with the number of cases.

#include <string>
#include <vector>

// Prints the findings to standard error. Returns 0 when clean, 1 on an error, and with
// `strict` 1 on a warning too.
int RunCheck(const std::vector<std::string>& paths, bool strict);
