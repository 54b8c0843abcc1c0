#pragma once
// A private folder of one test's files, removed with everything in it at the end.

#include <QTemporaryDir>

#include <string>

class FixtureFolder {
public:
    FixtureFolder() = default;
    FixtureFolder(const FixtureFolder&) = delete;
    FixtureFolder& operator=(const FixtureFolder&) = delete;

    std::string Folder() const { return folder_.path().toStdString(); }
    // Paths relative to the folder, such as "tree/dub.gms".
    std::string Path(const std::string& file) const;
    // Writes the bytes as they are, making the folders on the way.
    void WriteText(const std::string& file, const std::string& text) const;
    void Remove(const std::string& file) const;

private:
    QTemporaryDir folder_;
};
