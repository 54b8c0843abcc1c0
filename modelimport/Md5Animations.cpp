#include "Md5Animations.h"

#include "FileNames.h"
#include "ImportWarning.h"
#include "NaturalOrder.h"
#include "ReferenceGuard.h"

#include <assimp/Importer.hpp>
#include <assimp/SceneCombiner.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsAnimationFile(const fs::path& path) {
    return ExtensionOf(path.string()) == ".md5anim";
}

// The .md5anim files beside the mesh, in natural name order.
std::vector<fs::path> AnimationFiles(const fs::path& mesh) {
    std::vector<fs::path> files;
    std::error_code error;
    const fs::path folder = mesh.has_parent_path() ? mesh.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (IsAnimationFile(it->path()) && it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return NaturalLess(a.string(), b.string());
    });
    return files;
}

// The "frameRate N" line of an .md5anim file's header, or 0 where it has none. assimp takes
// every MD5 animation at 24 frames a second whatever the file says.
double FrameRateOf(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    for (int words = 0; words < 64 && in >> word; ++words)
        if (word == "frameRate") {
            double rate = 0;
            return in >> rate && rate > 0 && rate <= 1000 ? rate : 0;
        }
    return 0;
}

// The animation at its file's own rate.
void TakeFrameRate(aiAnimation& animation, const fs::path& file) {
    if (const double rate = FrameRateOf(file)) animation.mTicksPerSecond = rate;
}

void Append(aiScene& scene, aiAnimation* animation) {
    auto** list = new aiAnimation*[scene.mNumAnimations + 1];
    std::copy(scene.mAnimations, scene.mAnimations + scene.mNumAnimations, list);
    list[scene.mNumAnimations] = animation;
    delete[] scene.mAnimations;
    scene.mAnimations = list;
    ++scene.mNumAnimations;
}

} // namespace

void JoinMd5Animations(aiScene& scene, const std::string& meshPath, ReferenceReach reach) {
    const fs::path mesh(meshPath);
    // assimp read the one of the mesh's own name, if there is one, as the first.
    if (scene.mNumAnimations > 0 && scene.mAnimations && scene.mAnimations[0]) {
        scene.mAnimations[0]->mName = mesh.stem().string();
        fs::path own = mesh;
        TakeFrameRate(*scene.mAnimations[0], own.replace_extension(".md5anim"));
    }
    for (const fs::path& file : AnimationFiles(mesh)) {
        if (file.stem() == mesh.stem()) continue;
        if (!ReferenceAllowed(meshPath, file.string(), reach)) {
            ImportWarning(meshPath, RefusalWarning(meshPath, file.string(), reach));
            continue;
        }
        Assimp::Importer importer;
        importer.SetIOHandler(new ReferenceGuard(meshPath, reach)); // the importer owns it
        const aiScene* read = importer.ReadFile(file.string(), 0);
        if (!read || read->mNumAnimations == 0 || !read->mAnimations || !read->mAnimations[0]) {
            ImportWarning(file.string(),
                          std::string("left out: ") +
                              (read ? "no animation in it" : importer.GetErrorString()));
            continue;
        }
        aiAnimation* copy = nullptr;
        Assimp::SceneCombiner::Copy(&copy, read->mAnimations[0]);
        copy->mName = file.stem().string();
        TakeFrameRate(*copy, file);
        Append(scene, copy);
    }
}
