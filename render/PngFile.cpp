#include "PngFile.h"

#include "Errors.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Where libpng's bytes go: the output's descriptor, and the reason a write failed.
struct PngSink {
    int fd;
    int error = 0;
};

// libpng's errors come here with their message, kept for ours, and go on by the long jump
// libpng expects; its warnings are about nothing this writer does.
void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep bytes, png_size_t size) {
    PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
    for (png_size_t done = 0; done < size;) {
        const ssize_t n = write(sink.fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink.error = n < 0 ? errno : ENOSPC;
            png_error(png, std::strerror(sink.error));
        }
        done += static_cast<png_size_t>(n);
    }
}

void onPngFlush(png_structp) {}

// libpng reports its errors by a long jump back to the setjmp here; this function holds
// nothing of its own that the jump could leave half made. False when libpng failed.
bool Encode(png_structp png, png_infop info, PngSink& sink, const Picture& picture,
            png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &sink, onPngWrite, onPngFlush);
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

void WritePng(const std::string& path, const Picture& picture, OutputFile::Placing placing) {
    OutputFile output(path, placing);
    PngSink sink{output.Fd()};

    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            picture.Rgba.data() + static_cast<std::size_t>(y) * picture.Width * 4);

    std::string pngError = "out of memory";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && Encode(png, info, sink, picture, rows.data());
    png_destroy_write_struct(&png, &info);
    if (sink.error != 0)
        throw EInOutError("Cannot write " + path + ": " + std::strerror(sink.error));
    if (!written) throw std::runtime_error(path + ": cannot write the PNG: " + pngError);
    output.Commit();
}
