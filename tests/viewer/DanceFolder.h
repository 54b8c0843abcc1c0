#pragma once
// A private folder made the current directory for one test, for the dance files that
// the keys and menu commands open by relative paths. The old current directory comes
// back at the end.

#include "TempFolder.h"

#include <string>

class DanceFolder : public TempFolder {
public:
    DanceFolder();
    ~DanceFolder();

    // A dance of `frames` frames (none for a file without a mesh) at a path such as
    // "3/1.gms". Each frame is one triangle facing the viewer and covering the middle
    // of the picture where the figure stands.
    void WriteDance(const std::string& name, int frames) const;

private:
    std::string previous_;
};
