#include "Md3File.h"

#include "ModelImport.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Counts beyond these are a broken file, refused before memory is taken for them.
constexpr std::int32_t kMostFrames = 1024;
constexpr std::int32_t kMostTags = 256;
constexpr std::int32_t kMostSurfaces = 256;
constexpr std::int32_t kMostVertices = 1 << 20;
constexpr float kUnit = 1.0f / 64.0f; // stored coordinates are 1/64 of a unit

constexpr std::size_t kHeaderSize = 108;
constexpr std::size_t kFrameSize = 56;
constexpr std::size_t kTagSize = 112;
constexpr std::size_t kSurfaceHeaderSize = 108;

// Bounded little-endian reads from the whole file; every offset is checked here, once.
class Bytes {
public:
    Bytes(std::string data, const std::string& path) : data_(std::move(data)), path_(path) {}

    std::size_t size() const { return data_.size(); }

    void need(std::size_t at, std::size_t count, const char* what) const {
        if (at > data_.size() || count > data_.size() - at)
            throw EImportError(path_ + ": the MD3 file ends inside its " + what);
    }
    std::int32_t int32(std::size_t at) const { return value<std::int32_t>(at); }
    std::int16_t int16(std::size_t at) const { return value<std::int16_t>(at); }
    float real(std::size_t at) const { return value<float>(at); }
    TVertex vector(std::size_t at) const { return {real(at), real(at + 4), real(at + 8)}; }
    // A fixed-size name field, up to its first NUL.
    std::string name(std::size_t at, std::size_t length) const {
        const std::string_view field(data_.data() + at, length);
        return std::string(field.substr(0, field.find('\0')));
    }

    // A count from the header, within 0 .. most.
    std::int32_t count(std::size_t at, std::int32_t most, const char* what) const {
        const std::int32_t n = int32(at);
        if (n < 0 || n > most)
            throw EImportError(path_ + ": the MD3 file's " + what + " count " + std::to_string(n) +
                               " is out of range");
        return n;
    }
    // An offset from the header (relative to `base`), the start of `count` records of
    // `recordSize` bytes that must lie within the file.
    std::size_t table(std::size_t base, std::size_t at, std::size_t count, std::size_t recordSize,
                      const char* what) const {
        const std::int32_t offset = int32(at);
        if (offset < 0)
            throw EImportError(path_ + ": the MD3 file's " + what + " offset is negative");
        const std::size_t start = base + static_cast<std::size_t>(offset);
        need(start, count * recordSize, what);
        return start;
    }

private:
    template <class T> T value(std::size_t at) const {
        need(at, sizeof(T), "records");
        T v;
        std::memcpy(&v, data_.data() + at, sizeof(T));
        return v;
    }

    std::string data_;
    const std::string& path_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EImportError(path + ": cannot open the file");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

Md3Surface readSurface(const Bytes& b, std::size_t at, int frames, const std::string& path) {
    b.need(at, kSurfaceHeaderSize, "surface header");
    if (b.int32(at) != 0x33504449) // "IDP3"
        throw EImportError(path + ": an MD3 surface does not start with IDP3");
    Md3Surface s;
    s.Name = b.name(at + 4, 64);
    const std::int32_t surfaceFrames = b.count(at + 72, kMostFrames, "surface frame");
    if (surfaceFrames != frames)
        throw EImportError(path + ": the MD3 surface \"" + s.Name + "\" has " +
                           std::to_string(surfaceFrames) + " frames, the model " +
                           std::to_string(frames));
    s.HasShaders = b.count(at + 76, kMostSurfaces, "shader") > 0;
    const std::int32_t vertices = b.count(at + 80, kMostVertices, "vertex");
    const std::int32_t triangles = b.count(at + 84, kMostVertices * 2, "triangle");
    const std::size_t faces =
        b.table(at, at + 88, static_cast<std::size_t>(triangles), 12, "triangles");
    const std::size_t positions =
        b.table(at, at + 100, static_cast<std::size_t>(vertices) * static_cast<std::size_t>(frames),
                8, "vertices");
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::size_t f = faces + static_cast<std::size_t>(t) * 12;
        const std::int32_t c[3] = {b.int32(f), b.int32(f + 4), b.int32(f + 8)};
        for (const std::int32_t corner : c)
            if (corner < 0 || corner >= vertices)
                throw EImportError(path + ": an MD3 triangle of \"" + s.Name + "\" names vertex " +
                                   std::to_string(corner) + " of " + std::to_string(vertices));
        s.Faces.push_back({c[0], c[2], c[1]}); // Quake winds its fronts clockwise
    }
    s.Frames.resize(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        std::vector<TVertex>& frame = s.Frames[static_cast<std::size_t>(k)];
        frame.resize(static_cast<std::size_t>(vertices));
        for (std::int32_t v = 0; v < vertices; ++v) {
            const std::size_t p =
                positions + (static_cast<std::size_t>(k) * static_cast<std::size_t>(vertices) +
                             static_cast<std::size_t>(v)) *
                                8;
            frame[static_cast<std::size_t>(v)] = {b.int16(p) * kUnit, b.int16(p + 2) * kUnit,
                                                  b.int16(p + 4) * kUnit};
        }
    }
    return s;
}

} // namespace

const Md3Tag* Md3Model::Tag(int frame, const std::string& name) const {
    if (frame < 0 || frame >= FrameCount) return nullptr;
    for (const Md3Tag& tag : Tags[static_cast<std::size_t>(frame)])
        if (tag.Name == name) return &tag;
    return nullptr;
}

Md3Model ReadMd3(const std::string& path) {
    const Bytes b(readAll(path), path);
    b.need(0, kHeaderSize, "header");
    if (b.int32(0) != 0x33504449 || b.int32(4) != 15)
        throw EImportError(path + ": not an MD3 file (IDP3, version 15)");
    Md3Model model;
    model.FrameCount = b.count(76, kMostFrames, "frame");
    const std::int32_t tags = b.count(80, kMostTags, "tag");
    const std::int32_t surfaces = b.count(84, kMostSurfaces, "surface");
    if (model.FrameCount == 0) throw EImportError(path + ": the MD3 file holds no frame");
    const auto frames = static_cast<std::size_t>(model.FrameCount);
    b.table(0, 92, frames, kFrameSize, "frames");
    const std::size_t tagTable =
        b.table(0, 96, frames * static_cast<std::size_t>(tags), kTagSize, "tags");
    model.Tags.resize(frames);
    for (std::size_t k = 0; k < frames; ++k)
        for (std::int32_t t = 0; t < tags; ++t) {
            const std::size_t at =
                tagTable +
                (k * static_cast<std::size_t>(tags) + static_cast<std::size_t>(t)) * kTagSize;
            model.Tags[k].push_back({b.name(at, 64),
                                     b.vector(at + 64),
                                     {b.vector(at + 76), b.vector(at + 88), b.vector(at + 100)}});
        }
    std::size_t at = b.table(0, 100, 0, 0, "surfaces");
    for (std::int32_t s = 0; s < surfaces; ++s) {
        model.Surfaces.push_back(readSurface(b, at, model.FrameCount, path));
        const std::int32_t end = b.int32(at + 104);
        if (end < static_cast<std::int32_t>(kSurfaceHeaderSize))
            throw EImportError(path + ": an MD3 surface's end offset is before its header's end");
        at += static_cast<std::size_t>(end);
    }
    return model;
}
