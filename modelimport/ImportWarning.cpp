/*
 * Prints the import's warnings on standard error; the longer WarnLeftOut picks its wording by
 * `colours` and leaves the other case to the shorter one, so both end in ImportWarning.
 */
#include "ImportWarning.h"

#include <cstdio>

void ImportWarning(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "%s: warning: %s\n", path.c_str(), message.c_str());
}

void WarnLeftOut(const std::string& path, const std::string& list, bool colours, bool plain) {
    if (plain || list.empty()) return;
    if (colours)
        ImportWarning(path, list + " left out: not read from this format");
    else
        WarnLeftOut(path, list);
}

void WarnLeftOut(const std::string& path, const std::string& list) {
    if (!list.empty()) ImportWarning(path, list + " left out: GMS holds shapes alone");
}
