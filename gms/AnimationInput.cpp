#include "AnimationInput.h"

#include "GmsLoad.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

namespace {

// An imported frame drawn in place: the mesh's arrays are the frame's own vectors.
class ImportedMesh : public TGLMesh {
public:
    explicit ImportedMesh(MeshFrame frame) : frame_(std::move(frame)) {
        Vertices = frame_.Vertices.data();
        Faces = frame_.Faces.data();
        FaceNormals = frame_.FaceNormals.data();
        VertexNormals = frame_.VertexNormals.data();
        VertexCount = static_cast<std::int32_t>(frame_.Vertices.size());
        FaceCount = static_cast<std::int32_t>(frame_.Faces.size());
        // As the reader scales a frame: by 1 / its largest coordinate.
        float largest = 0.0f;
        for (const TVertex& v : frame_.Vertices)
            largest = std::max({largest, v.x, v.y, v.z});
        Extent = largest > 0.0f ? 1.0f / largest : std::numeric_limits<float>::infinity();
    }

private:
    MeshFrame frame_;
};

bool IsGmsPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".gms";
}

} // namespace

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportProgress progress) {
    if (IsGmsPath(path)) {
        LoadGms(animation, path);
        return;
    }
    ImportOptions options;
    options.Models = {path};
    std::vector<MeshFrame> frames = ImportModels(options, progress);
    if (!animation.Meshes) animation.Meshes = new std::vector<TGLMesh*>;
    for (TGLMesh* old : *animation.Meshes)
        delete old;
    animation.Meshes->clear();
    animation.Meshes->reserve(frames.size());
    for (MeshFrame& f : frames)
        animation.Meshes->push_back(new ImportedMesh(std::move(f)));
}
