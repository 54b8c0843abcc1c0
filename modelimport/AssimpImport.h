#pragma once
// The import through assimp in this process: what the import child runs. Nothing else
// calls it, since assimp may crash or hang on the file it is given.

#include "FrameSink.h"
#include "ModelImport.h"

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <vector>

namespace Assimp {
class Importer;
}

// The frames go to `sink` as they are made, to be stood once all have come.
void ImportModelsInProcess(const ImportOptions& options, ImportProgress progress, FrameSink& sink);

// The same, the frames gathered and stood: what ImportModels gives.
std::vector<MeshFrame> ImportModelsInProcess(const ImportOptions& options, ImportProgress progress);

ModelDescription DescribeModelInProcess(const std::string& path,
                                        ReferenceReach reach = ReferenceReach::ModelFolder);

// A model file read the way the import reads it, the files it names held to `reach`:
// each one refused is warned of, or is the error where assimp could not read the file
// without it. Throws EImportError.
class ModelScene {
public:
    // With `colours`, the scene keeps its texture coordinates, vertex colours and
    // embedded textures, and Materials gives its colours.
    explicit ModelScene(const std::string& path, int keyframe = 0, bool joinVertices = true,
                        ReferenceReach reach = ReferenceReach::ModelFolder, bool colours = false);
    ~ModelScene();
    const aiScene& Scene() const { return *scene_; }
    // The scene's colours when they were asked for and it has some, else null.
    const std::shared_ptr<const ModelMaterials>& Materials() const { return materials_; }
    // What the file held that the import leaves out, for its warning: "textures,
    // materials" ..., empty for nothing.
    const std::string& LeftOut() const { return leftOut_; }
    // Whether the morph targets' weights are the file's defaults: assimp gives an FBX
    // shape key the weight 1 whatever the file says, where its tool shows the rest shape.
    bool StoredWeights() const { return storedWeights_; }

private:
    std::unique_ptr<Assimp::Importer> importer_;
    const aiScene* scene_;
    std::string leftOut_;
    bool storedWeights_ = true;
    std::shared_ptr<const ModelMaterials> materials_;
};

// The number of keyframes a keyframe model stores (MD2, MD3, Quake MDL, read from its
// header), or 0 for any other file.
int StoredKeyframes(const std::string& path);

// The animation `wanted` names (a name, or an index), the first one when `wanted` is
// empty, or null when the file has none and none was asked for. Throws EImportError for
// an animation that does not exist, listing those that do.
const aiAnimation* PickAnimation(const aiScene& scene, const std::string& wanted,
                                 const std::string& path);

double DurationSeconds(const aiAnimation& animation);
