// Feeds arbitrary bytes to the GMS reader as a file, then draws every loaded frame in
// both shading modes through the recording GL. A load may fail only with the program's
// own exceptions, and every frame it keeps must be drawable from its own arrays.

#include "Errors.h"
#include "GlRecorder.h"
#include "Mesh.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input lives in a memory file, so each run costs no disk and the reader still opens
// a path as the program does.
struct InputFile {
    int fd;
    std::string path;
};

const InputFile& inputFile() {
    static const InputFile file = [] {
        const int fd = memfd_create("gms-fuzz-input", MFD_CLOEXEC);
        if (fd < 0) std::abort();
        return InputFile{fd, "/proc/self/fd/" + std::to_string(fd)};
    }();
    return file;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    const int fd = inputFile().fd;
    if (ftruncate(fd, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
}

void checkFrame(const TGLMesh& frame) {
    for (std::int32_t i = 0; i < frame.FaceCount; ++i)
        for (const std::int32_t corner : {frame.Faces[i].a, frame.Faces[i].b, frame.Faces[i].c})
            if (corner < 0 || corner >= frame.VertexCount) {
                std::fprintf(stderr, "face %d has corner %d of %d vertices\n", i, corner,
                             frame.VertexCount);
                std::abort();
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(inputFile().path);
    } catch (const EProgramError&) {
        // The frames completed before the failure stay and must be drawable too.
    }
    for (const TGLMesh* frame : *mesh.Meshes)
        checkFrame(*frame);

    mesh.Animate = mesh.AutoScale = true;
    for (const bool smooth : {false, true}) {
        mesh.Smooth = smooth;
        for (std::int32_t i = 0; i < mesh.FrameCount(); ++i) {
            mesh.Draw();
            RecordedGlCalls().clear();
        }
    }
    return 0;
}
