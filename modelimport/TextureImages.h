#pragma once
// The images a model's materials name, decoded in the import child, which alone reads a
// model's files: stb_image's formats (PNG, JPEG, TGA, BMP, GIF, PSD, HDR, PIC, PNM) and
// Quake's PCX skins. An image is as hostile as the model that names it, so it is bounded
// before it is decoded and the decoded pixels are bounded again.

#include "MeshFrame.h"
#include "ReferenceRule.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A side longer than this is refused before decoding (it would take gigabytes); one
// longer than kLargestTextureSide is halved until it fits, as a screen shows no more.
constexpr int kLongestImageSide = 16384;
constexpr int kLargestTextureSide = 4096;

// The decoded bytes all of one model's textures may take together (a fixed cap, whatever
// the model's size): 256 MiB, sixteen textures of 2048 x 2048.
constexpr std::size_t kMostTextureBytes = std::size_t{256} << 20;

// The image `bytes` hold, bottom row first; throws std::runtime_error with the reason
// when they hold none that is read here, or one too large.
TextureImage DecodeImage(const std::uint8_t* bytes, std::size_t size);

// One model's textures as its materials name them, each image read once, all of them
// within kMostTextureBytes. A texture that cannot be had (one the reference rule refuses,
// missing, broken, past the cap) is told once in a warning on standard error, and its
// material keeps its base colour.
class TextureStore {
public:
    TextureStore(std::string modelPath, ReferenceReach reach);

    // A file the model names, as the reference rule allows (ReferenceRule.h): the name as
    // given (backslashes read as slashes, from the model's folder), else its last part
    // beside the model (game models name their skins from the game's root, exporters by
    // where they were made), in any letters' case, and for Quake's .tga names the .jpg or
    // .png of the same stem. The texture's index, or -1.
    std::int32_t FromFile(const std::string& name);
    // For a model that names no skin (a Quake model may leave it to the game): an image of
    // the model's own name beside it (sydney.md2: sydney.pcx, .png, .jpg, .tga or .bmp),
    // else the first by name of those whose name begins with it (faerie2.bmp), or -1, and
    // no warning, when there is none.
    std::int32_t SkinBesideModel();
    // An image the model holds itself, compressed in `bytes`, known as `name`.
    std::int32_t FromBytes(const std::string& name, const std::uint8_t* bytes, std::size_t size);
    // An image the model holds decoded, top row first.
    std::int32_t FromPixels(const std::string& name, TextureImage image);

    std::vector<TextureImage> Take() { return std::move(textures_); }

private:
    std::int32_t Keep(const std::string& name, TextureImage image);
    std::int32_t LeftOut(const std::string& name, const std::string& reason);

    std::string modelPath_, folder_;
    ReferenceReach reach_;
    std::vector<TextureImage> textures_;
    std::vector<std::pair<std::string, std::int32_t>> named_; // each name once, -1 when left out
    std::size_t bytes_ = 0;
};
