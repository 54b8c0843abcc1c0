/*
 * Writes a picture as a PNG by handing libpng a table of pointers into its pixels, so no row is
 * copied first. WritePng owns the file, the table and libpng's structs, and encode makes the calls
 * that may jump, so one cleanup serves success and failure.
 */
#include "PngFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports its errors by a long jump back to the setjmp here; this function holds
// nothing of its own that the jump could leave half made. False when libpng failed.
bool encode(png_structp png, png_infop info, std::FILE* file, const Picture& picture,
            png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // Level 1 is zlib's fastest: larger files for less time.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width),
                 static_cast<png_uint_32>(picture.Height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, rows, static_cast<png_uint_32>(picture.Height));
    png_write_end(png, info);
    return true;
}

} // namespace

void WritePng(const std::string& path, const Picture& picture) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));

    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.Height));
    // At 800 pixels wide, row 2 starts at byte 2 * 800 * 4 = 6400. The cast comes first so that
    // the product is not worked out in int.
    for (int y = 0; y < picture.Height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            picture.Rgba.data() + static_cast<std::size_t>(y) * picture.Width * 4);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && encode(png, info, file.get(), picture, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error(path + ": the PNG could not be written");
    // Released first, so the deleter does not close it twice. Closing flushes the last bytes, so a
    // full disk may show only here.
    if (std::fclose(file.release()) != 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
}
