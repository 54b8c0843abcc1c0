#pragma once
// An imported scene posed at one moment: node animation applied down the node tree,
// bones skinned on the CPU, morph targets blended, every mesh placed in world space and
// merged into one frame, in assimp's axes.

#include "MeshFrame.h"

#include <assimp/anim.h>
#include <assimp/scene.h>

#include <memory>
#include <vector>

class ScenePose {
public:
    // `animation` may be null: the scene as it is stored, morph targets at their own
    // weights, or at 0 (the rest shape) where the stored weights are not the file's
    // (`storedWeights` false). With `materials` (the scene's, as ReadSceneMaterials gives
    // them) each frame carries its colours. The scene must outlive the pose.
    ScenePose(const aiScene& scene, const aiAnimation* animation, bool storedWeights = true,
              std::shared_ptr<const ModelMaterials> materials = nullptr);

    // The whole scene at `seconds` from the animation's start, normals computed (the
    // vertex normals left zero without `vertexNormals`).
    MeshFrame At(double seconds, bool vertexNormals = true) const;

private:
    struct Node {
        const aiNode* node;
        int parent; // index into nodes_, -1 for the root
        const aiNodeAnim* channel = nullptr;
        const aiMeshMorphAnim* morph = nullptr;
    };
    struct BoneLink {
        int node;           // index of the node that moves the bone; -1 when none is named so
        aiMatrix4x4 offset; // mesh space to the bone's space
    };

    void AddNodes(const aiNode* node, int parent);
    std::vector<aiMatrix4x4> WorldTransforms(double ticks) const;
    void AppendMesh(MeshFrame& frame, unsigned meshIndex, std::size_t owner,
                    const std::vector<aiMatrix4x4>& world, double ticks) const;
    void AppendColours(FrameColours& colours, const aiMesh& mesh) const;

    const aiScene& scene_;
    const aiAnimation* animation_;
    bool storedWeights_;
    std::shared_ptr<const ModelMaterials> materials_;
    bool texturePoints_ = false, vertexColours_ = false; // what the frames carry
    std::vector<Node> nodes_;                            // parents before children
    std::vector<std::vector<BoneLink>> bones_;           // per mesh of the scene
};
