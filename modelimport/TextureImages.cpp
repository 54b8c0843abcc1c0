/*
 * Image bytes become RGBA pixels, bottom row first and no side above kLargestTextureSide, and the
 * store hands out their indices. A file goes through FromFile, then FromBytes, DecodeImage and
 * Keep; pixels already decoded join at Keep. Each of these paths ends in Keep or LeftOut, or in
 * the refusal branch of FromFile, which record the name with its index or -1. FromFile looks in
 * that record first, so a file is neither read nor warned about twice under one name.
 */
#include "TextureImages.h"

#include "FileAnyCase.h"
#include "FileNames.h"
#include "ImportWarning.h"
#include "ModelBytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// Must be defined before the include below: stb_image then holds its own decoders to the same
// limit as CheckSides.
#define STBI_MAX_DIMENSIONS kLongestImageSide
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace {

// Run before pixels are allocated. The lower bound also catches PCX corners in the wrong order,
// which give a width or height of 0 or less.
void CheckSides(int width, int height) {
    if (width <= 0 || height <= 0) throw std::runtime_error("an image of no pixels");
    if (width > kLongestImageSide || height > kLongestImageSide)
        throw std::runtime_error("an image of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, more than " +
                                 std::to_string(kLongestImageSide) + " a side");
}

// Rows turned over: decoders give the top row first, OpenGL takes the bottom one first.
void TurnOver(TextureImage& image) {
    const std::size_t row = static_cast<std::size_t>(image.Width) * 4;
    // The middle row of an odd height meets itself and stays where it is.
    for (int top = 0, bottom = image.Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.Rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                         image.Rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         image.Rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
}

// Each 2 x 2 block averaged into one pixel (a last odd row or column kept alone).
TextureImage Halved(const TextureImage& image) {
    TextureImage half;
    // A side of 1 stays 1 while the other goes on shrinking: 8192 x 1 becomes 4096 x 1. An odd
    // side rounds down, 5 to 2.
    half.Width = std::max(1, image.Width / 2);
    half.Height = std::max(1, image.Height / 2);
    half.Rgba.resize(static_cast<std::size_t>(half.Width) * half.Height * 4);
    for (int y = 0; y < half.Height; ++y)
        for (int x = 0; x < half.Width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0, count = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The limit matters only for a side of 1, where 2 * x + 1 would lie
                        // outside the image; the one pixel is then counted twice.
                        const int sx = std::min(2 * x + dx, image.Width - 1);
                        const int sy = std::min(2 * y + dy, image.Height - 1);
                        sum +=
                            image.Rgba[(static_cast<std::size_t>(sy) * image.Width + sx) * 4 + c];
                        ++count;
                    }
                // Half the count is added to round to nearest: 10, 10, 11, 11 sum to 42, and (42 +
                // 2) / 4 gives 11.
                half.Rgba[(static_cast<std::size_t>(y) * half.Width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
    return half;
}

// ZSoft PCX as Quake's skins are: 8 bits a pixel in one plane, run-length coded, with a
// 256-colour palette after a 12 at the file's end. Other kinds are refused.
bool IsPcx(const std::uint8_t* bytes, std::size_t size) {
    return size >= 128 && bytes[0] == 0x0A && bytes[1] <= 5 && bytes[2] == 1 &&
           (bytes[3] == 1 || bytes[3] == 2 || bytes[3] == 4 || bytes[3] == 8);
}

TextureImage DecodePcx(const std::uint8_t* bytes, std::size_t size) {
    // Header numbers are 16 bits, low byte first: 0x40 0x01 is 320.
    const auto word = [bytes](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    // The order of the tests matters: IsPcx has made sure of 128 bytes, so bytes[65] can be read,
    // but bytes[size - 769] only once the size is known to hold the header, the 12 and 768 bytes
    // of palette.
    if (bytes[3] != 8 || bytes[65] != 1 || size < 128 + 769 || bytes[size - 769] != 12)
        throw std::runtime_error("a PCX image of a kind not read here (only 8-bit paletted)");
    TextureImage image;
    // The corners are inclusive: 0 to 319 is 320 pixels.
    image.Width = word(8) - word(4) + 1;
    image.Height = word(10) - word(6) + 1;
    CheckSides(image.Width, image.Height);
    // A stored line may be longer than the image is wide. The extra pixels must still be read to
    // reach the next line, but are not written.
    const int perLine = word(66);
    if (perLine < image.Width) throw std::runtime_error("a PCX image with lines shorter than it");
    const std::uint8_t* palette = bytes + size - 768;
    const std::uint8_t* in = bytes + 128;
    // The pixel data ends at the 12 before the palette, so a short file cannot have its palette
    // read as pixels.
    const std::uint8_t* end = palette - 1;
    // Filled with 255 for the alpha, since the palette copy below writes only three bytes of each
    // pixel.
    image.Rgba.assign(static_cast<std::size_t>(image.Width) * image.Height * 4, 255);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < perLine;) {
            if (in >= end) throw std::runtime_error("a PCX image cut short");
            int run = 1;
            std::uint8_t index = *in++;
            // A byte with both top bits set is a run length, and the next byte is the colour: 0xC5
            // 0x07 is five pixels of colour 7. A colour of 0xC0 or more thus needs a run of one. A
            // run of 0 writes nothing but uses up input, so the loop still ends.
            if ((index & 0xC0) == 0xC0) {
                run = index & 0x3F;
                if (in >= end) throw std::runtime_error("a PCX image cut short");
                index = *in++;
            }
            // What is left of a run at the end of a line is dropped, not carried into the next.
            for (; run > 0 && x < perLine; --run, ++x)
                if (x < image.Width) {
                    std::uint8_t* to =
                        &image.Rgba[(static_cast<std::size_t>(y) * image.Width + x) * 4];
                    std::memcpy(to, palette + 3 * index, 3);
                }
        }
    return image;
}

TextureImage DecodeStb(const std::uint8_t* bytes, std::size_t size) {
    // stb_image takes the length as an int, so a larger size would not survive the cast.
    if (size > static_cast<std::size_t>(INT32_MAX)) throw std::runtime_error("an image too large");
    const int length = static_cast<int>(size);
    int width = 0, height = 0, channels = 0;
    // Reads the header alone, so the sides are checked before any pixels are decoded.
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels))
        throw std::runtime_error(std::string("no image read here (") + stbi_failure_reason() + ")");
    CheckSides(width, height);
    // The last argument asks for four channels whatever the file holds, which is what the copy by
    // width * height * 4 relies on; `channels` still gets the file's own number.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels)
        throw std::runtime_error(std::string("a broken image (") + stbi_failure_reason() + ")");
    TextureImage image;
    image.Width = width;
    image.Height = height;
    image.Rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return image;
}

} // namespace

TextureImage DecodeImage(const std::uint8_t* bytes, std::size_t size) {
    TextureImage image = IsPcx(bytes, size) ? DecodePcx(bytes, size) : DecodeStb(bytes, size);
    // Both sides are halved together to keep the proportions: 16384 x 1000 takes two rounds to
    // 4096 x 250.
    while (image.Width > kLargestTextureSide || image.Height > kLargestTextureSide)
        image = Halved(image);
    TurnOver(image);
    return image;
}

// ---- one model's textures ----------------------------------------------------------

TextureStore::TextureStore(std::string modelPath, ReferenceReach reach)
    : modelPath_(std::move(modelPath)), reach_(reach) {
    const std::filesystem::path folder = std::filesystem::path(modelPath_).parent_path();
    // A model named without a folder has an empty parent path, which could not be listed or
    // searched.
    folder_ = folder.empty() ? std::string(".") : folder.string();
}

std::int32_t TextureStore::FromFile(const std::string& name) {
    // The name is compared as the model spells it, before the slashes are changed. A known -1 is
    // returned too, so a failure is not tried again.
    for (const auto& [known, index] : named_)
        if (known == name) return index;
    std::string given = name;
    std::replace(given.begin(), given.end(), '\\', '/');
    const std::filesystem::path folder(folder_);
    const std::filesystem::path asGiven(given);

    // In order of preference. The first one that is found and allowed decides: if it proves
    // unreadable or broken, the later ones are not tried.
    std::vector<std::string> candidates;
    const std::filesystem::path whole = asGiven.is_absolute() ? asGiven : folder / asGiven;
    candidates.push_back(FileAnyCase(whole.parent_path().string(), whole.filename().string()));
    candidates.push_back(FileAnyCase(folder_, asGiven.filename().string()));
    if (ExtensionOf(given) == ".tga")
        for (const char* other : {".jpg", ".png"})
            candidates.push_back(FileAnyCase(folder_, asGiven.stem().string() + other));

    std::string refused;
    for (const std::string& path : candidates) {
        if (path.empty()) continue;
        if (!ReferenceAllowed(modelPath_, path, reach_)) {
            // Only the first refusal is remembered, and it is told only if no later candidate is
            // allowed.
            if (refused.empty()) refused = path;
            continue;
        }
        std::error_code error;
        if (std::filesystem::file_size(path, error) > kMostTextureBytes)
            return LeftOut(name, "a file larger than 256 MiB");
        const std::optional<std::string> bytes = ReadModelFile(path);
        if (!bytes) return LeftOut(name, "cannot be read");
        return FromBytes(name, reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    }
    if (!refused.empty()) {
        ImportWarning(modelPath_, RefusalWarning(modelPath_, refused, reach_));
        named_.emplace_back(name, -1);
        return -1;
    }
    return LeftOut(name, "not found beside the model");
}

std::int32_t TextureStore::SkinBesideModel() {
    const std::string stem = LowerCase(std::filesystem::path(modelPath_).stem().string());
    const auto isImage = [](const std::string& extension) {
        for (const char* known : {".pcx", ".png", ".jpg", ".tga", ".bmp"})
            if (extension == known) return true;
        return false;
    };
    // The model's own name first, then the first by name that begins with it.
    std::string best;
    // With an error code given, a folder that cannot be opened yields no entries instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::filesystem::path& path = entry.path();
        const std::string name = LowerCase(path.stem().string());
        if (!isImage(ExtensionOf(path.string())) || !name.starts_with(stem) ||
            !entry.is_regular_file(error) || !ReferenceAllowed(modelPath_, path.string(), reach_))
            continue;
        const std::string file = path.filename().string();
        // Folder entries come in no set order, so each is weighed against the best so far. An
        // exact name replaces whatever is held; a longer one replaces only another longer one that
        // sorts after it.
        if (best.empty() || name == stem ||
            (LowerCase(std::filesystem::path(best).stem().string()) != stem && file < best))
            best = file;
    }
    return best.empty() ? -1 : FromFile(best);
}

std::int32_t TextureStore::FromBytes(const std::string& name, const std::uint8_t* bytes,
                                     std::size_t size) {
    try {
        return Keep(name, DecodeImage(bytes, size));
    } catch (const std::runtime_error& e) {
        // The decoder's reason becomes the warning's text, so a broken image costs the model one
        // texture, not the import.
        return LeftOut(name, e.what());
    }
}

std::int32_t TextureStore::FromPixels(const std::string& name, TextureImage image) {
    // Not caught here, unlike in FromBytes: bad sides reach the caller as std::runtime_error.
    CheckSides(image.Width, image.Height);
    while (image.Width > kLargestTextureSide || image.Height > kLargestTextureSide)
        image = Halved(image);
    TurnOver(image);
    return Keep(name, std::move(image));
}

std::int32_t TextureStore::Keep(const std::string& name, TextureImage image) {
    // bytes_ never passes the cap, so the subtraction cannot wrap. An image of 4096 x 4096 takes
    // 64 MiB: four fill the cap exactly and a fifth is left out.
    if (image.Rgba.size() > kMostTextureBytes - bytes_)
        return LeftOut(name, "the model's textures would take more than 256 MiB");
    bytes_ += image.Rgba.size();
    // The index is the image's place in the vector that Take gives away, so images must not be
    // reordered or removed.
    const auto index = static_cast<std::int32_t>(textures_.size());
    textures_.push_back(std::move(image));
    named_.emplace_back(name, index);
    return index;
}

std::int32_t TextureStore::LeftOut(const std::string& name, const std::string& reason) {
    ImportWarning(modelPath_, "texture \"" + name + "\" left out: " + reason);
    named_.emplace_back(name, -1);
    return -1;
}
