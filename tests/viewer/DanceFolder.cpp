#include "DanceFolder.h"

#include "GmsWriter.h"

#include <filesystem>
#include <vector>

namespace {

// In the file's own axes: the frame pass turns the plane y = 0, and the normal +y,
// towards the viewer.
const TVertex kCorners[] = {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
const TFace kTriangle[] = {{0, 1, 2}};
const TVertex kFaceNormal[] = {{0.0f, 1.0f, 0.0f}};
const TVertex kVertexNormals[] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};

} // namespace

DanceFolder::DanceFolder() : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(Path());
}

DanceFolder::~DanceFolder() {
    std::filesystem::current_path(previous_);
}

void DanceFolder::WriteDance(const std::string& name, int frames) const {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    const GmsFrame frame = {kCorners, kTriangle, kFaceNormal, kVertexNormals};
    WriteGmsFile(File(name), std::vector<GmsFrame>(static_cast<std::size_t>(frames), frame));
}
