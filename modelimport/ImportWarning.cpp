/*
 * Writes warnings with fprintf, path first; the left-out list becomes an ordinary warning through
 * the same function.
 */
#include "ImportWarning.h"

#include <cstdio>

void ImportWarning(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "%s: warning: %s\n", path.c_str(), message.c_str());
}

void WarnLeftOut(const std::string& path, const std::string& list) {
    if (!list.empty()) ImportWarning(path, list + " left out: GMS holds shapes alone");
}
