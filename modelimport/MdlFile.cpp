#include "MdlFile.h"

#include "ModelBytes.h"
#include "ModelImport.h"

namespace {

// Counts beyond these are a broken file, refused before memory is taken for them.
constexpr std::int32_t kMostFrames = 1024;
constexpr std::int32_t kMostVertices = 1 << 16;
constexpr std::int32_t kMostSkinSide = 4096;
constexpr std::size_t kHeaderSize = 84;

struct Layout {
    TVertex scale, translate;
    std::int32_t vertices, triangles;
};

// Skips the skins: each a picture of skinwidth x skinheight bytes, or a group of them.
std::size_t AfterSkins(const Bytes& b, std::size_t at) {
    const std::int32_t skins = b.Count(48, kMostFrames, "skin");
    const auto picture = static_cast<std::size_t>(b.Count(52, kMostSkinSide, "skin width")) *
                         static_cast<std::size_t>(b.Count(56, kMostSkinSide, "skin height"));
    for (std::int32_t s = 0; s < skins; ++s) {
        const std::int32_t group = b.Int32(at);
        at += 4;
        if (group == 0) {
            b.Need(at, picture, "skins");
            at += picture;
            continue;
        }
        const auto pictures = static_cast<std::size_t>(b.Count(at, kMostFrames, "skin group"));
        at += 4 + 4 * pictures; // the count and each picture's time
        b.Need(at, pictures * picture, "skins");
        at += pictures * picture;
    }
    return at;
}

// One simple frame at `at`: two bounding corners, a name, then a packed position (three
// bytes and a normal index) per vertex.
MeshFrame SimpleFrame(const Bytes& b, std::size_t at, const Layout& l,
                      const std::vector<TFace>& faces) {
    at += 8 + 16;
    b.Need(at, 4 * static_cast<std::size_t>(l.vertices), "frames");
    MeshFrame frame;
    for (std::int32_t v = 0; v < l.vertices; ++v, at += 4)
        frame.Vertices.push_back({b.Byte(at) * l.scale.x + l.translate.x,
                                  b.Byte(at + 1) * l.scale.y + l.translate.y,
                                  b.Byte(at + 2) * l.scale.z + l.translate.z});
    frame.Faces = faces;
    ComputeNormals(frame);
    return frame;
}

} // namespace

MdlModel ReadMdl(const std::string& path) {
    const Bytes b(path, "MDL");
    b.Need(0, kHeaderSize, "header");
    if (b.Int32(0) != 0x4f504449 || b.Int32(4) != 6) // "IDPO"
        throw EImportError(path + ": not a Quake MDL file (IDPO, version 6)");
    const Layout l{b.Vector(8), b.Vector(20), b.Count(60, kMostVertices, "vertex"),
                   b.Count(64, 2 * kMostVertices, "triangle")};
    const std::int32_t frameCount = b.Count(68, kMostFrames, "frame");
    if (frameCount == 0) throw EImportError(path + ": the MDL file holds no frame");

    std::size_t at = AfterSkins(b, kHeaderSize);
    at += 12 * static_cast<std::size_t>(l.vertices); // texture coordinates
    b.Need(at, 16 * static_cast<std::size_t>(l.triangles), "triangles");
    std::vector<TFace> faces;
    for (std::int32_t t = 0; t < l.triangles; ++t, at += 16) {
        const std::int32_t c[3] = {b.Int32(at + 4), b.Int32(at + 8), b.Int32(at + 12)};
        for (const std::int32_t corner : c)
            if (corner < 0 || corner >= l.vertices)
                throw EImportError(path + ": an MDL triangle names vertex " +
                                   std::to_string(corner) + " of " + std::to_string(l.vertices));
        faces.push_back({c[0], c[2], c[1]}); // Quake winds its fronts clockwise
    }

    const std::size_t frameSize = 8 + 16 + 4 * static_cast<std::size_t>(l.vertices);
    MdlModel model;
    model.HasSkins = b.Int32(48) > 0;
    std::vector<MeshFrame>& frames = model.Frames;
    for (std::int32_t f = 0; f < frameCount; ++f) {
        const std::int32_t type = b.Int32(at);
        at += 4;
        if (type == 0) {
            frames.push_back(SimpleFrame(b, at, l, faces));
            at += frameSize;
            continue;
        }
        // A group: its count, its bounds, a time per keyframe, then the keyframes.
        const auto Count = static_cast<std::size_t>(b.Count(at, kMostFrames, "frame group"));
        at += 4 + 8 + 4 * Count;
        for (std::size_t k = 0; k < Count; ++k, at += frameSize)
            frames.push_back(SimpleFrame(b, at, l, faces));
        if (frames.size() > static_cast<std::size_t>(kMostFrames))
            throw EImportError(path + ": the MDL file holds more than 1024 keyframes");
    }
    return model;
}
