/*
 * Reads an MD3 file into an Md3Model through Bytes, which checks each read against the file's
 * size. ReadMd3 checks the header, takes the tags keyframe by keyframe and then walks the
 * surfaces, each of which says where the next begins. ReadSurface turns one into faces, texture
 * points and a list of positions per keyframe. Anything malformed throws, so a caller never gets
 * half a model.
 */
#include "Md3File.h"

#include "ModelBytes.h"
#include "ModelImport.h"

#include <cstdint>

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

// Offsets inside a surface count from its own start, so `at` is the base of every table here.
Md3Surface ReadSurface(const Bytes& b, std::size_t at, int frames, const std::string& path) {
    b.Need(at, kSurfaceHeaderSize, "surface header");
    if (b.Int32(at) != 0x33504449) // "IDP3"
        throw EImportError(path + ": an MD3 surface does not start with IDP3");
    Md3Surface s;
    s.Name = b.Name(at + 4, 64);
    const std::int32_t surfaceFrames = b.Count(at + 72, kMostFrames, "surface frame");
    // Frames is indexed by the model's keyframes, as Tags is, so the counts have to agree.
    if (surfaceFrames != frames)
        throw EImportError(path + ": the MD3 surface \"" + s.Name + "\" has " +
                           std::to_string(surfaceFrames) + " frames, the model " +
                           std::to_string(frames));
    const std::int32_t shaders = b.Count(at + 76, kMostSurfaces, "shader");
    s.HasShaders = shaders > 0;
    // Only the first shader's name is kept, so one record of 68 bytes is checked, however many the
    // surface counts.
    if (s.HasShaders) s.Shader = b.Name(b.Table(at, at + 92, 1, 68, "shaders"), 64);
    const std::int32_t vertices = b.Count(at + 80, kMostVertices, "vertex");
    const std::int32_t triangles = b.Count(at + 84, kMostVertices * 2, "triangle");
    const std::size_t faces =
        b.Table(at, at + 88, static_cast<std::size_t>(triangles), 12, "triangles");
    // Checked for all keyframes together, before the resizes below take memory for them.
    const std::size_t positions =
        b.Table(at, at + 100, static_cast<std::size_t>(vertices) * static_cast<std::size_t>(frames),
                8, "vertices");
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::size_t f = faces + static_cast<std::size_t>(t) * 12;
        const std::int32_t c[3] = {b.Int32(f), b.Int32(f + 4), b.Int32(f + 8)};
        // Later code can index a keyframe's positions by any corner without a check of its own.
        for (const std::int32_t corner : c)
            if (corner < 0 || corner >= vertices)
                throw EImportError(path + ": an MD3 triangle of \"" + s.Name + "\" names vertex " +
                                   std::to_string(corner) + " of " + std::to_string(vertices));
        s.Faces.push_back({c[0], c[2], c[1]}); // Quake winds its fronts clockwise
    }
    const std::size_t points =
        b.Table(at, at + 96, static_cast<std::size_t>(vertices), 8, "texture coordinates");
    for (std::int32_t v = 0; v < vertices; ++v) {
        const std::size_t p = points + static_cast<std::size_t>(v) * 8;
        s.Points.push_back({b.Real(p), 1.0f - b.Real(p + 4)});
    }
    s.Frames.resize(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        std::vector<TVertex>& frame = s.Frames[static_cast<std::size_t>(k)];
        frame.resize(static_cast<std::size_t>(vertices));
        for (std::int32_t v = 0; v < vertices; ++v) {
            // Positions lie keyframe after keyframe: with 100 vertices, vertex 5 of keyframe 2 is
            // record 205, 1640 bytes into the table.
            const std::size_t p =
                positions + (static_cast<std::size_t>(k) * static_cast<std::size_t>(vertices) +
                             static_cast<std::size_t>(v)) *
                                8;
            // Three signed 16-bit numbers, a stored 96 giving 1.5; the record's last two bytes are
            // not read.
            frame[static_cast<std::size_t>(v)] = {b.Int16(p) * kUnit, b.Int16(p + 2) * kUnit,
                                                  b.Int16(p + 4) * kUnit};
        }
    }
    return s;
}

} // namespace

// A keyframe out of range gives null too, and the first of two equal names wins. The pointer looks
// into Tags, so it lasts only as long as the model and that list stay unchanged.
const Md3Tag* Md3Model::Tag(int frame, const std::string& name) const {
    if (frame < 0 || frame >= FrameCount) return nullptr;
    for (const Md3Tag& tag : Tags[static_cast<std::size_t>(frame)])
        if (tag.Name == name) return &tag;
    return nullptr;
}

Md3Model ReadMd3(const std::string& path) {
    const Bytes b(path, "MD3");
    b.Need(0, kHeaderSize, "header");
    if (b.Int32(0) != 0x33504449 || b.Int32(4) != 15)
        throw EImportError(path + ": not an MD3 file (IDP3, version 15)");
    Md3Model model;
    model.FrameCount = b.Count(76, kMostFrames, "frame");
    const std::int32_t tags = b.Count(80, kMostTags, "tag");
    const std::int32_t surfaces = b.Count(84, kMostSurfaces, "surface");
    if (model.FrameCount == 0) throw EImportError(path + ": the MD3 file holds no frame");
    const auto frames = static_cast<std::size_t>(model.FrameCount);
    // The keyframe records are only checked to lie within the file; nothing is taken from them.
    b.Table(0, 92, frames, kFrameSize, "frames");
    const std::size_t tagTable =
        b.Table(0, 96, frames * static_cast<std::size_t>(tags), kTagSize, "tags");
    model.Tags.resize(frames);
    for (std::size_t k = 0; k < frames; ++k)
        for (std::int32_t t = 0; t < tags; ++t) {
            // With 3 tags, tag 1 of keyframe 2 is record 7, 784 bytes into the table.
            const std::size_t at =
                tagTable +
                (k * static_cast<std::size_t>(tags) + static_cast<std::size_t>(t)) * kTagSize;
            model.Tags[k].push_back({b.Name(at, 64),
                                     b.Vector(at + 64),
                                     {b.Vector(at + 76), b.Vector(at + 88), b.Vector(at + 100)}});
        }
    // Surfaces differ in size, so this asks for the start alone, with no records to check;
    // ReadSurface checks each as it comes.
    std::size_t at = b.Table(0, 100, 0, 0, "surfaces");
    for (std::int32_t s = 0; s < surfaces; ++s) {
        model.Surfaces.push_back(ReadSurface(b, at, model.FrameCount, path));
        const std::int32_t end = b.Int32(at + 104);
        // Makes every step go forward: an end of 0 would read the same surface again, and a
        // negative one would wrap when cast to an unsigned size.
        if (end < static_cast<std::int32_t>(kSurfaceHeaderSize))
            throw EImportError(path + ": an MD3 surface's end offset is before its header's end");
        at += static_cast<std::size_t>(end);
    }
    return model;
}
