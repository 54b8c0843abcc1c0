/*
 * Decodes PNG files through libpng's simplified API and matches single pixels against one colour.
 */
#include "Pictures.h"

#include <png.h>

#include <cstdlib>

// The format is set before PNG_IMAGE_SIZE, which computes the buffer size from it: 4 bytes a
// pixel, rows unpadded as Image::at expects.
Image ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return {};
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return image;
}

// Each channel may differ by 2, so 253, 130, 126 passes; alpha is ignored.
bool IsPink(const std::uint8_t* p) {
    return std::abs(p[0] - 255) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 128) <= 2;
}
