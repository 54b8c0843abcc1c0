#pragma once
// Small coloured model files written by the tests: a textured cube, a vertex-coloured PLY,
// a glTF of base colours alone, and the images they use, each colour chosen so the pixel
// it gives under the viewer's light can be worked out by hand.

#include "MeshTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgba8 = std::array<std::uint8_t, 4>;

// The cube's 2 x 2 texture, top row first, and the texel each face shows (in assimp's
// axes, the file's own): every corner of a face lies at the centre of its texel.
constexpr Rgba8 kCubeTexels[4] = {
    {200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {160, 160, 40, 255}};
struct CubeFace {
    TVertex Normal;
    int Texel;
};
constexpr CubeFace kCubeFaces[6] = {{{1, 0, 0}, 0},  {{-1, 0, 0}, 1}, {{0, 1, 0}, 2},
                                    {{0, -1, 0}, 3}, {{0, 0, 1}, 0},  {{0, 0, -1}, 1}};

// cube.obj, cube.mtl and its texture `texture` (cube.png, or a name the test gives, such
// as "../outside.png") in `folder`; the texture's file is written only where it is
// "cube.png". Returns the OBJ's path.
std::string WriteTexturedCube(const std::string& folder, const std::string& texture = "cube.png");

// A square facing +Z (assimp's front) whose four vertices have the colour `colour`.
void WriteColouredPly(const std::string& path, Rgba8 colour);

// A glTF square facing +Z of one material, its base colour factor `factor`, no texture.
void WriteBaseColourGltf(const std::string& path, std::array<float, 4> factor);

// The 4 x 4 skin of the MD2 below, in 2 x 2 blocks of kCubeTexels (top row first).
// skin.md2 in `folder`: one keyframe of a square facing the file's front (+X, Z up), every
// corner on the middle of the top left block; its skin named as Quake names one, from the
// game's folder ("models/test/skin.pcx"), or none, with `skin` false. Writes skin.pcx
// beside it. Returns the MD2's path.
std::string WriteSkinnedMd2(const std::string& folder, bool skin = true);

// An 8-bit paletted PCX image, run-length coded, of `width` x `height` RGB pixels (alpha
// ignored), top row first; at most 256 colours.
void WriteImagePcx(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba);

// Images of `width` x `height` RGBA pixels, top row first.
void WriteImagePng(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba);
void WriteImageTga(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba);
