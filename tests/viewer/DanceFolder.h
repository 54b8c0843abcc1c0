#pragma once
// A private folder made the current directory for one test, for the dance files that
// the keys and menu commands open by relative paths. The old current directory comes
// back at the end.

#include <QTemporaryDir>

#include <string>

class DanceFolder {
public:
    DanceFolder();
    ~DanceFolder();
    DanceFolder(const DanceFolder&) = delete;
    DanceFolder& operator=(const DanceFolder&) = delete;

    // A dance of `frames` frames (none for a file without a mesh) at a path such as
    // "3/1.gms". Each frame is one triangle facing the viewer and covering the middle
    // of the picture where the figure stands.
    void Write(const std::string& file, int frames) const;
    void WriteText(const std::string& file, const std::string& text) const;
    void Remove(const std::string& file) const;
    std::string Path(const std::string& file) const;

private:
    QTemporaryDir folder_;
    std::string previous_;
};
