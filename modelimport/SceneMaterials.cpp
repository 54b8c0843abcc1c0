#include "SceneMaterials.h"

#include "TextureImages.h"

#include <assimp/material.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// glTF's base colour factor where the file gives one, else the diffuse colour; the
// opacity as alpha.
std::array<float, 4> BaseColour(const aiMaterial& material) {
    aiColor4D colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (material.Get(AI_MATKEY_BASE_COLOR, colour) != aiReturn_SUCCESS) {
        // assimp's Get of a colour of three writes black where the key is missing (MD5's
        // and IQM's materials name a texture alone): only a colour the file gives counts.
        aiColor3D diffuse;
        if (material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) != aiReturn_SUCCESS)
            diffuse = aiColor3D(1.0f, 1.0f, 1.0f);
        colour = {diffuse.r, diffuse.g, diffuse.b, 1.0f};
        float opacity = 1.0f;
        if (material.Get(AI_MATKEY_OPACITY, opacity) == aiReturn_SUCCESS) colour.a = opacity;
    }
    const auto unit = [](float c) { return std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 1.0f; };
    return {unit(colour.r), unit(colour.g), unit(colour.b), unit(colour.a)};
}

// A material the file gives: assimp names the one it makes for a file that has none
// "DefaultMaterial" (grey), and leaves the one of a PLY file without colours unnamed and
// white. (It names a texture of its own, "$texture_dummy.bmp", for a Quake model that
// names none.)
bool FromTheFile(const aiMaterial& material) {
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS)
        return std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0;
    return BaseColour(material) != std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
}

bool IsDummyTexture(const aiString& path) {
    return std::strncmp(path.C_Str(), "$texture", 8) == 0;
}

// An image the scene holds: compressed (a PNG or JPEG as it was in the file) or as
// assimp's texels, BGRA top row first.
std::int32_t Embedded(TextureStore& store, const std::string& name, const aiTexture& texture) {
    if (texture.mHeight == 0)
        return store.FromBytes(name, reinterpret_cast<const std::uint8_t*>(texture.pcData),
                               texture.mWidth);
    TextureImage image;
    image.Width = static_cast<int>(std::min(texture.mWidth, 1u << 16));
    image.Height = static_cast<int>(std::min(texture.mHeight, 1u << 16));
    if (image.Width > kLongestImageSide || image.Height > kLongestImageSide)
        return store.FromPixels(name, std::move(image)); // refused there, with its reason
    image.Rgba.resize(static_cast<std::size_t>(image.Width) * image.Height * 4);
    for (std::size_t i = 0; i < image.Rgba.size() / 4; ++i) {
        const aiTexel& t = texture.pcData[i];
        image.Rgba[4 * i] = t.r;
        image.Rgba[4 * i + 1] = t.g;
        image.Rgba[4 * i + 2] = t.b;
        image.Rgba[4 * i + 3] = t.a;
    }
    return store.FromPixels(name, std::move(image));
}

// The base-colour texture (glTF's, else the diffuse one), or -1.
std::int32_t BaseTexture(const aiScene& scene, const aiMaterial& material, TextureStore& store) {
    for (const aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        aiString path;
        if (material.GetTextureCount(type) == 0 ||
            material.GetTexture(type, 0, &path) != aiReturn_SUCCESS)
            continue;
        if (IsDummyTexture(path)) return store.SkinBesideModel();
        if (const aiTexture* texture = scene.GetEmbeddedTexture(path.C_Str()))
            return Embedded(store, path.C_Str(), *texture);
        if (path.C_Str()[0] == '*') return -1; // an embedded one the file lacks
        return store.FromFile(path.C_Str());
    }
    return -1;
}

} // namespace

std::shared_ptr<const ModelMaterials>
ReadSceneMaterials(const aiScene& scene, const std::string& modelPath, ReferenceReach reach) {
    bool own = false;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        own = own || scene.mMeshes[m]->HasVertexColors(0);
    TextureStore store(modelPath, reach);
    auto materials = std::make_shared<ModelMaterials>();
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        const aiMaterial& m = *scene.mMaterials[i];
        Material material;
        // assimp's own grey would darken the vertex colours of a file without materials.
        if (FromTheFile(m)) material.BaseColour = BaseColour(m);
        material.Texture = BaseTexture(scene, m, store);
        own = own || FromTheFile(m) || material.Texture >= 0;
        materials->Materials.push_back(material);
    }
    if (!own) return nullptr;
    if (materials->Materials.empty()) materials->Materials.emplace_back();
    materials->Textures = store.Take();
    return materials;
}
