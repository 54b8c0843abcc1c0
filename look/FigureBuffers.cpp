#include "FigureBuffers.h"

#include "MeshFrame.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// One corner as the buffers hold it.
struct Corner {
    TVertex Position;
    TVertex Normal;
    TexturePoint Point;
    std::uint8_t Colour[4];
};
static_assert(sizeof(Corner) == 36);

// Buffers kept for frames already drawn, so an animation's second round fills nothing;
// past this, a frame's buffer is filled again each time it comes (a long animation of a
// large model would take the GPU's memory otherwise).
constexpr std::size_t kMostBufferBytes = std::size_t{512} << 20;

std::uint8_t Byte(float c) {
    return static_cast<std::uint8_t>(!(c > 0.0f) ? 0 : c >= 1.0f ? 255 : c * 255.0f + 0.5f);
}

void SetArrays() {
    glVertexPointer(3, GL_FLOAT, sizeof(Corner),
                    reinterpret_cast<const void*>(offsetof(Corner, Position)));
    glNormalPointer(GL_FLOAT, sizeof(Corner),
                    reinterpret_cast<const void*>(offsetof(Corner, Normal)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner),
                      reinterpret_cast<const void*>(offsetof(Corner, Point)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner),
                   reinterpret_cast<const void*>(offsetof(Corner, Colour)));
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
    frames_.clear();
    textures_.clear();
    bytes_ = 0;
    figure_.reset();
}

// A new figure: its textures are uploaded once, with their mipmaps, for as long as it is
// the one drawn.
void FigureBuffers::Adopt(const TGLMultyMesh& animation) {
    Release();
    figure_ = animation.Colours;
    frames_.resize(static_cast<std::size_t>(animation.FrameCount()));
    if (!figure_ || !figure_->Materials) return;
    const std::vector<TextureImage>& images = figure_->Materials->Textures;
    textures_.resize(images.size());
    if (textures_.empty()) return;
    glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < images.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, images[i].Width, images[i].Height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, images[i].Rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The frame's corners, those of one texture together, each with its face's normal (or
// its vertex's when smooth) and its colour: the material's base colour times the vertex's.
void FigureBuffers::Fill(FrameBuffer& buffer, const TGLMesh& mesh, std::size_t frame,
                         bool smooth) const {
    const ModelMaterials* materials = figure_ ? figure_->Materials.get() : nullptr;
    const FrameColours* colours =
        materials && frame < figure_->Frames.size() ? &figure_->Frames[frame] : nullptr;
    const auto faces = static_cast<std::size_t>(std::max(mesh.FaceCount, 0));
    const bool byMaterial = colours && colours->FaceMaterials.size() == faces;
    const auto vertices = static_cast<std::size_t>(std::max(mesh.VertexCount, 0));
    const bool points = colours && colours->TexturePoints.size() == vertices;
    const bool tints = colours && colours->VertexColours.size() == vertices;
    const auto textureOf = [&](std::size_t face) {
        if (!byMaterial) return std::int32_t{-1};
        return materials->Materials[colours->FaceMaterials[face]].Texture;
    };

    std::vector<std::uint32_t> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    if (byMaterial)
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return textureOf(a) < textureOf(b);
        });

    std::vector<Corner> corners;
    corners.reserve(faces * 3);
    buffer.Batches.clear();
    for (const std::uint32_t i : order) {
        const std::int32_t texture = points ? textureOf(i) : -1;
        if (buffer.Batches.empty() || buffer.Batches.back().Texture != texture)
            buffer.Batches.push_back({texture, static_cast<std::int32_t>(corners.size()), 0});
        const TFace& face = mesh.Faces[i];
        std::array<float, 4> base{1.0f, 1.0f, 1.0f, 1.0f};
        if (byMaterial) base = materials->Materials[colours->FaceMaterials[i]].BaseColour;
        for (const std::int32_t v : {face.a, face.b, face.c}) {
            Corner c{mesh.Vertices[v],
                     smooth ? mesh.VertexNormals[v] : mesh.FaceNormals[i],
                     points ? colours->TexturePoints[static_cast<std::size_t>(v)]
                            : TexturePoint{0, 0},
                     {}};
            const VertexColour tint = tints ? colours->VertexColours[static_cast<std::size_t>(v)]
                                            : VertexColour{255, 255, 255, 255};
            c.Colour[0] = Byte(base[0] * tint.r / 255.0f);
            c.Colour[1] = Byte(base[1] * tint.g / 255.0f);
            c.Colour[2] = Byte(base[2] * tint.b / 255.0f);
            c.Colour[3] = Byte(base[3] * tint.a / 255.0f);
            corners.push_back(c);
        }
        buffer.Batches.back().Count += 3;
    }
    if (!buffer.Name) glGenBuffers(1, &buffer.Name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Corner)),
                 corners.data(), GL_STATIC_DRAW);
    buffer.Smooth = smooth;
}

void FigureBuffers::DrawFrame(const TGLMultyMesh& animation, std::int32_t frame, bool smooth) {
    // Frames without colours of their own (a GMS file drawn as a model's) are known by no
    // owner of theirs, so their buffers are filled at each draw.
    if (!animation.Colours || figure_ != animation.Colours ||
        frames_.size() != static_cast<std::size_t>(animation.FrameCount()))
        Adopt(animation);
    const auto index = static_cast<std::size_t>(frame);
    const TGLMesh& mesh = *(*animation.Meshes)[index];
    FrameBuffer& buffer = frames_[index];
    const bool keep = bytes_ < kMostBufferBytes;
    if (!buffer.Name || buffer.Smooth != smooth) {
        const bool fresh = !buffer.Name;
        Fill(buffer, mesh, index, smooth);
        if (fresh)
            bytes_ += static_cast<std::size_t>(std::max(mesh.FaceCount, 0)) * 3 * sizeof(Corner);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffer.Name);
    }

    const bool coloured = figure_ && figure_->Materials;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (coloured) glEnableClientState(GL_COLOR_ARRAY);
    SetArrays();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const Batch& batch : buffer.Batches) {
        if (batch.Texture >= 0 && static_cast<std::size_t>(batch.Texture) < textures_.size()) {
            glEnable(GL_TEXTURE_2D);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(batch.Texture)]);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDrawArrays(GL_TRIANGLES, batch.First, batch.Count);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
    // Past the budget the frame's buffer goes once drawn, to be filled again next time.
    if (!keep) {
        glDeleteBuffers(1, &buffer.Name);
        buffer.Name = 0;
        bytes_ -= static_cast<std::size_t>(std::max(mesh.FaceCount, 0)) * 3 * sizeof(Corner);
    }
}
