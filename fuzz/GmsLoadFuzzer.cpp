// Feeds arbitrary bytes to the GMS reader as a file, then draws every loaded frame in
// both shading modes through the recording GL. A load may fail only with the program's
// own exceptions, and every frame it keeps must be drawable from its own arrays. Each
// input is read twice: in one pass with the reader's own reads, and split among threads
// in reads of a few bytes (the input's first byte chooses how), so the window joins and
// the split are reached; both must give the same frames, failure and report.

#include "Errors.h"
#include "GlRecorder.h"
#include "GmsLoadReport.h"
#include "Mesh.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
            if (corner < 0 || corner >= frame.HeldVertices) {
                std::fprintf(stderr, "face %d has corner %d of %d vertices held\n", i, corner,
                             frame.HeldVertices);
                std::abort();
            }
}

struct Load {
    TGLMultyMesh mesh;
    GmsLoadReport report;
    std::string failure;
};

void load(Load& into, GmsLoadOptions options) {
    options.Report = &into.report;
    try {
        into.mesh.LoadFromFile(inputFile().path, options);
    } catch (const EProgramError& e) {
        // The frames completed before the failure stay and must be drawable too.
        into.failure = e.what();
    }
}

// A file of `size` bytes gives fewer than `size` records to an array: the elements past
// them are the zero-filled block's, untouched by both readings (and maybe gigabytes).
template <class T> bool sameArray(const T* a, const T* b, std::int32_t count, std::size_t size) {
    const std::size_t n = count > 0 ? std::min(static_cast<std::size_t>(count), size) : 0;
    return n == 0 || std::memcmp(a, b, sizeof(T) * n) == 0;
}

bool sameFrame(const TGLMesh& a, const TGLMesh& b, std::size_t size) {
    return a.VertexCount == b.VertexCount && a.FaceCount == b.FaceCount &&
           a.HeldVertices == b.HeldVertices &&
           std::memcmp(&a.Extent, &b.Extent, sizeof a.Extent) == 0 &&
           sameArray(a.Vertices, b.Vertices, a.HeldVertices, size) &&
           sameArray(a.Faces, b.Faces, a.FaceCount, size) &&
           sameArray(a.FaceNormals, b.FaceNormals, a.FaceCount, size) &&
           sameArray(a.VertexNormals, b.VertexNormals, a.HeldVertices, size);
}

[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "the split read gives other %s than the single pass\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    Load single, split;
    load(single, {.Threads = 1});
    const unsigned choice = size > 0 ? data[0] : 0;
    load(split, {.ChunkBytes = 1 + choice % 16, .Threads = 2 + static_cast<int>(choice / 16 % 4)});

    if (single.failure != split.failure) differ("failures");
    if (single.mesh.FrameCount() != split.mesh.FrameCount()) differ("frame counts");
    for (std::int32_t i = 0; i < single.mesh.FrameCount(); ++i)
        if (!sameFrame(*(*single.mesh.Meshes)[i], *(*split.mesh.Meshes)[i], size)) differ("frames");
    if (single.report != split.report) differ("reports");

    TGLMultyMesh& mesh = single.mesh;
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
