#include "FigureBuffers.h"

#include "MeshFrame.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

// A corner's shape, all that a frame in the current colour or its materials' needs: the
// software driver reads every corner's whole stride each frame, and at 1,000,000 triangles
// a frame drew a tenth slower with the paint beside the shape.
struct FigureBuffers::Shape {
    TVertex Position;
    TVertex Normal;
};
struct FigureBuffers::Paint {
    TexturePoint Point;
    std::uint8_t Colour[4];
};
static_assert(sizeof(FigureBuffers::Shape) == 24 && sizeof(FigureBuffers::Paint) == 12);

namespace {

using Shape = FigureBuffers::Shape;
using Paint = FigureBuffers::Paint;

// Buffers kept for frames already drawn, so an animation's second round fills nothing;
// past this, a frame's buffer is filled again each time it comes (a long animation of a
// large model would take the GPU's memory otherwise).
constexpr std::size_t kMostBufferBytes = std::size_t{512} << 20;

// The corners of 16,384 triangles, drawn at a time from memory.
constexpr std::int32_t kPartCorners = 3 * 16384;

std::uint8_t Byte(float c) {
    return static_cast<std::uint8_t>(!(c > 0.0f) ? 0 : c >= 1.0f ? 255 : c * 255.0f + 0.5f);
}

// The corners' arrays: the shapes at `shapes` and the paints at `paints` (none for 0), as
// addresses in memory or as offsets into the bound buffer.
void SetArrays(std::uintptr_t shapes, std::uintptr_t paints) {
    // An offset into a buffer is no pointer into memory: it is made as a number, since
    // adding to a null pointer is undefined.
    const auto at = [](std::uintptr_t base, std::size_t offset) {
        return reinterpret_cast<const void*>(base + offset);
    };
    glVertexPointer(3, GL_FLOAT, sizeof(Shape), at(shapes, offsetof(Shape, Position)));
    glNormalPointer(GL_FLOAT, sizeof(Shape), at(shapes, offsetof(Shape, Normal)));
    if (paints == 0) return;
    glTexCoordPointer(2, GL_FLOAT, sizeof(Paint), at(paints, offsetof(Paint, Point)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Paint), at(paints, offsetof(Paint, Colour)));
}

template <class Item> std::uintptr_t Address(const Item* items) {
    return reinterpret_cast<std::uintptr_t>(items);
}

} // namespace

FigureBuffers::~FigureBuffers() {
    Release();
}

void FigureBuffers::Release() {
    for (FrameBuffer& f : frames_)
        if (f.Name) glDeleteBuffers(1, &f.Name);
    if (!textures_.empty())
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
    frames_.clear();
    textures_.clear();
    bytes_ = 0;
    figure_.reset();
}

namespace {

// The next smaller level of a texture: each 2 x 2 block averaged (a side of 1 stays 1).
TextureImage HalfLevel(const TextureImage& image) {
    TextureImage half{std::max(1, image.Width / 2), std::max(1, image.Height / 2), {}};
    half.Rgba.resize(static_cast<std::size_t>(half.Width) * static_cast<std::size_t>(half.Height) *
                     4);
    const auto at = [&image](int x, int y, int c) {
        x = std::min(x, image.Width - 1);
        y = std::min(y, image.Height - 1);
        return image.Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                           static_cast<std::size_t>(x)) *
                              4 +
                          static_cast<std::size_t>(c)];
    };
    std::uint8_t* out = half.Rgba.data();
    for (int y = 0; y < half.Height; ++y)
        for (int x = 0; x < half.Width; ++x)
            for (int c = 0; c < 4; ++c)
                *out++ = static_cast<std::uint8_t>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                                    at(2 * x, 2 * y + 1, c) +
                                                    at(2 * x + 1, 2 * y + 1, c) + 2) /
                                                   4);
    return half;
}

// A texture of `image`, repeating, with its mipmaps made here: a software driver's own
// (glGenerateMipmap) compiles a shader for them, 45 ms of a thumbnail's 120.
unsigned Upload(const TextureImage& image) {
    unsigned name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const TextureImage* level = &image;
    TextureImage smaller;
    for (int n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level->Width, level->Height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level->Rgba.data());
        if (level->Width == 1 && level->Height == 1) break;
        smaller = HalfLevel(*level);
        level = &smaller;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

} // namespace

// A new figure: its textures are uploaded once, for as long as it is the one drawn, and a
// white one for what has none. Offscreen every part is drawn textured, the untextured in
// white, so that a software driver compiles one shader for a figure, not two (some 40 ms
// each, most of a thumbnail's time): a white 4 x 4 texture with mipmaps is of the same kind
// as a model's.
void FigureBuffers::Adopt(const TGLMultyMesh& animation) {
    Release();
    figure_ = animation.Colours;
    frames_.resize(static_cast<std::size_t>(animation.FrameCount()));
    white_ = Upload({4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255)});
    if (!figure_ || !figure_->Materials) return;
    for (const TextureImage& image : figure_->Materials->Textures)
        textures_.push_back(Upload(image));
}

// The frame's faces in the order of their materials (in the faces' order within each),
// by a count of each, and the runs of one material: most models have one.
void FigureBuffers::Plan(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame) const {
    const ModelMaterials* materials = figure_ ? figure_->Materials.get() : nullptr;
    const FrameColours* colours =
        materials && frame < figure_->Frames.size() ? &figure_->Frames[frame] : nullptr;
    const auto faces = static_cast<std::size_t>(std::max(mesh.FaceCount, 0));
    const auto vertices = static_cast<std::size_t>(std::max(mesh.VertexCount, 0));
    const bool byMaterial = colours && colours->FaceMaterials.size() == faces;
    buffer.Tints = colours && colours->VertexColours.size() == vertices;
    // Offscreen every part is textured, in white where the model gives no texture.
    buffer.Painted = buffer.Tints || !keepFrames_;
    buffer.Order.resize(faces);
    buffer.Batches.clear();
    if (!byMaterial) {
        std::iota(buffer.Order.begin(), buffer.Order.end(), 0u);
        if (faces > 0) buffer.Batches.push_back({-1, 0, static_cast<std::int32_t>(3 * faces)});
        return;
    }
    std::vector<std::size_t> starts(materials->Materials.size() + 1, 0);
    for (const std::uint32_t m : colours->FaceMaterials)
        ++starts[m + 1];
    for (std::size_t m = 1; m < starts.size(); ++m)
        starts[m] += starts[m - 1];
    for (std::size_t m = 0; m + 1 < starts.size(); ++m)
        if (starts[m + 1] > starts[m])
            buffer.Batches.push_back({static_cast<std::int32_t>(m),
                                      static_cast<std::int32_t>(3 * starts[m]),
                                      static_cast<std::int32_t>(3 * (starts[m + 1] - starts[m]))});
    for (std::size_t i = 0; i < faces; ++i)
        buffer.Order[starts[colours->FaceMaterials[i]]++] = static_cast<std::uint32_t>(i);
    for (const Batch& batch : buffer.Batches)
        buffer.Painted = buffer.Painted || TextureOf(batch) != 0;
}

// The texture a batch is drawn in, 0 for none of the model's.
unsigned FigureBuffers::TextureOf(const Batch& batch) const {
    const ModelMaterials* materials = figure_ ? figure_->Materials.get() : nullptr;
    if (!materials || batch.Material < 0) return 0;
    const std::int32_t texture =
        materials->Materials[static_cast<std::size_t>(batch.Material)].Texture;
    return texture >= 0 && static_cast<std::size_t>(texture) < textures_.size()
               ? textures_[static_cast<std::size_t>(texture)]
               : 0;
}

// The corners of the planned faces from `first` on, `count` of them, into `shapes` and,
// where the frame is painted, `paints`: each with its face's normal (or its vertex's when
// smooth), its texture point and, where the model has vertex colours, that colour times
// its material's base colour.
void FigureBuffers::WriteCorners(Shape* shapes, Paint* paints, const FrameBuffer& buffer,
                                 const TGLMesh& mesh, std::size_t frame, bool smooth,
                                 std::size_t first, std::size_t count) const {
    const ModelMaterials* materials = figure_ ? figure_->Materials.get() : nullptr;
    const FrameColours* colours =
        materials && frame < figure_->Frames.size() ? &figure_->Frames[frame] : nullptr;
    const auto vertices = static_cast<std::size_t>(std::max(mesh.VertexCount, 0));
    const bool points = colours && colours->TexturePoints.size() == vertices;
    for (std::size_t k = first; k < first + count; ++k) {
        const std::uint32_t i = buffer.Order[k];
        const TFace& face = mesh.Faces[i];
        for (const std::int32_t v : {face.a, face.b, face.c}) {
            *shapes++ = {mesh.Vertices[v], smooth ? mesh.VertexNormals[v] : mesh.FaceNormals[i]};
            if (!buffer.Painted) continue;
            const auto at = static_cast<std::size_t>(v);
            Paint* out = paints++;
            *out = {points ? colours->TexturePoints[at] : TexturePoint{0, 0}, {255, 255, 255, 255}};
            if (buffer.Tints) {
                const std::array<float, 4>& base =
                    materials
                        ->Materials[colours->FaceMaterials.empty() ? 0 : colours->FaceMaterials[i]]
                        .BaseColour;
                const VertexColour tint = colours->VertexColours[at];
                out->Colour[0] = Byte(base[0] * tint.r / 255.0f);
                out->Colour[1] = Byte(base[1] * tint.g / 255.0f);
                out->Colour[2] = Byte(base[2] * tint.b / 255.0f);
                out->Colour[3] = Byte(base[3] * tint.a / 255.0f);
            }
        }
    }
}

void FigureBuffers::Fill(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame,
                         bool smooth) const {
    Plan(buffer, mesh, frame);
    // The shapes, then the paints where there are any, in one buffer.
    const std::size_t corners = buffer.Order.size() * 3;
    const std::size_t shapeBytes = corners * sizeof(Shape);
    std::vector<std::uint8_t> bytes(shapeBytes + (buffer.Painted ? corners * sizeof(Paint) : 0));
    WriteCorners(reinterpret_cast<Shape*>(bytes.data()),
                 reinterpret_cast<Paint*>(bytes.data() + shapeBytes), buffer, mesh, frame, smooth,
                 0, buffer.Order.size());
    if (!buffer.Name) glGenBuffers(1, &buffer.Name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(),
                 GL_STATIC_DRAW);
    buffer.Order = {};
    buffer.Smooth = smooth;
}

void FigureBuffers::DrawFrame(const TGLMultyMesh& animation, std::int32_t frame, bool smooth) {
    // Frames without colours of their own (a GMS file drawn as a model's) are known by no
    // owner of theirs, so nothing of theirs is kept from one draw to the next.
    if (!animation.Colours || figure_ != animation.Colours ||
        frames_.size() != static_cast<std::size_t>(animation.FrameCount()))
        Adopt(animation);
    const auto index = static_cast<std::size_t>(frame);
    const TGLMesh& mesh = *(*animation.Meshes)[index];
    FrameBuffer& buffer = frames_[index];
    // Counted as painted, which a frame may not be: the budget errs on the side of room.
    const std::size_t bytes =
        static_cast<std::size_t>(std::max(mesh.FaceCount, 0)) * 3 * (sizeof(Shape) + sizeof(Paint));
    // A frame is kept in a buffer where it will be drawn again and the budget holds it;
    // else its corners go from memory in parts, each made as the one before is drawn.
    const bool kept =
        keepFrames_ && animation.Colours && (buffer.Name || bytes <= kMostBufferBytes - bytes_);
    if (kept && (!buffer.Name || buffer.Smooth != smooth)) {
        if (!buffer.Name) bytes_ += bytes;
        Fill(buffer, mesh, index, smooth);
    } else if (kept) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer.Name);
    } else {
        Plan(buffer, mesh, index);
    }

    const ModelMaterials* materials = figure_ ? figure_->Materials.get() : nullptr;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (buffer.Tints) glEnableClientState(GL_COLOR_ARRAY);
    const std::size_t corners = static_cast<std::size_t>(std::max(mesh.FaceCount, 0)) * 3;
    if (kept) SetArrays(0, buffer.Painted ? corners * sizeof(Shape) : 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    std::vector<Shape> shapes;
    std::vector<Paint> paints;
    for (const Batch& batch : buffer.Batches) {
        const Material* material =
            materials && batch.Material >= 0
                ? &materials->Materials[static_cast<std::size_t>(batch.Material)]
                : nullptr;
        if (material && !buffer.Tints) glColor4fv(material->BaseColour.data());
        const unsigned texture = TextureOf(batch);
        // Offscreen, where a frame is drawn once, the white texture saves a shader; the
        // viewer, which draws on, saves the texture's work on every pixel instead.
        if (texture || !keepFrames_) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        // A kept frame in one draw (in parts it lost a tenth at 1,000,000 triangles); one
        // from memory in parts, each flushed, so the driver's threads fill in the pixels of
        // one while the next is made (as for a GMS frame's batches, Mesh.cpp).
        if (kept) glDrawArrays(GL_TRIANGLES, batch.First, batch.Count);
        for (std::int32_t first = 0; !kept && first < batch.Count; first += kPartCorners) {
            const std::int32_t count = std::min(kPartCorners, batch.Count - first);
            shapes.resize(static_cast<std::size_t>(count));
            paints.resize(buffer.Painted ? static_cast<std::size_t>(count) : 0);
            WriteCorners(shapes.data(), paints.data(), buffer, mesh, index, smooth,
                         static_cast<std::size_t>(batch.First + first) / 3,
                         static_cast<std::size_t>(count) / 3);
            SetArrays(Address(shapes.data()), Address(paints.data()));
            glDrawArrays(GL_TRIANGLES, 0, count);
            glFlush();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}
