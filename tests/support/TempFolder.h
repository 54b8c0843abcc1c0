#pragma once
// A private folder for one test's files, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // The path of a file in the folder, such as "tree/dub.gms".
    std::string File(const std::string& name) const;

    // Writes `bytes` exactly as given to a file in the folder, making the folders on the
    // way; returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

    void Remove(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The whole of a file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
