#include "Mesh.h"

#include "Errors.h"
#include "GmsLoad.h"
#include "GmsLoadReport.h"
#include "MeshFrame.h"
#include "MeshMemory.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

// ---- drawing --------------------------------------------------------------------------

namespace {

const GLfloat* components(const TVertex& v) {
    return reinterpret_cast<const GLfloat*>(&v);
}

} // namespace

// The four arrays live in one block (see takeArrays), released in one go.
TGLMesh::~TGLMesh() {
    FreeBlock(Block, BlockBytes);
}

void TGLMesh::Draw(bool Smooth) const {
    for (std::int32_t i = 0; i < FaceCount; ++i) {
        glBegin(GL_TRIANGLES);
        const TFace& face = Faces[i];
        if (Smooth) {
            for (const std::int32_t corner : {face.a, face.b, face.c}) {
                glNormal3fv(components(VertexNormals[corner]));
                glVertex3fv(components(Vertices[corner]));
            }
        } else {
            glNormal3fv(components(FaceNormals[i]));
            glVertex3fv(components(Vertices[face.a]));
            glVertex3fv(components(Vertices[face.b]));
            glVertex3fv(components(Vertices[face.c]));
        }
        glEnd();
    }
}

TGLMultyMesh::~TGLMultyMesh() {
    if (!Meshes) return;
    for (TGLMesh* frame : *Meshes)
        delete frame;
    delete Meshes;
}

std::int32_t TGLMultyMesh::FrameCount() const {
    return Meshes ? static_cast<std::int32_t>(Meshes->size()) : 0;
}

void TGLMultyMesh::Draw() {
    const std::int32_t count = FrameCount();
    if (count == 0) return;
    if (CurrentFrame < 0 || CurrentFrame >= count) CurrentFrame = 0;
    const TGLMesh& frame = *(*Meshes)[static_cast<std::size_t>(CurrentFrame)];
    if (AutoScale) {
        Scale = frame.Extent;
        glScalef(Scale, Scale, Scale);
    }
    frame.Draw(Smooth);
    if (Animate && ++CurrentFrame > count - 1) CurrentFrame = 0;
}

// ---- reading ------------------------------------------------------------------------

void TGLMultyMesh::LoadFromFile(const std::string& FileName) {
    LoadFromFile(FileName, TGmsLoadOptions{});
}

void TGLMultyMesh::LoadFromFile(const std::string& FileName, TGmsLoadReport* report) {
    LoadFromFile(FileName, TGmsLoadOptions{.Report = report});
}

namespace {

void ReleaseFrames(std::vector<TGLMesh*>*& meshes) {
    if (!meshes) return;
    for (TGLMesh* frame : *meshes)
        delete frame;
    delete meshes;
    meshes = nullptr;
}

// 1 / the largest coordinate taken with its sign, infinite when none is above 0, as the
// reader has it for a block.
float ExtentOf(const std::vector<TVertex>& vertices) {
    float largest = 0.0f;
    for (const TVertex& v : vertices)
        for (const float c : {v.x, v.y, v.z})
            if (c > largest) largest = c;
    return largest > 0.0f ? 1.0f / largest : std::numeric_limits<float>::infinity();
}

// An array of `count` elements at `next`, filled from `from` as far as it reaches (the
// block is zero-filled), and `next` moved past it; no array for none.
template <typename T>
T* Carve(char*& next, const std::vector<T>& from, std::size_t count) {
    if (count == 0) return nullptr;
    T* array = reinterpret_cast<T*>(next);
    std::copy_n(from.data(), std::min(count, from.size()), array);
    next += count * sizeof(T);
    return array;
}

} // namespace

void TGLMultyMesh::LoadFromFile(const std::string& FileName, const TGmsLoadOptions& options) {
    try {
        ReleaseFrames(Meshes);
        Meshes = new std::vector<TGLMesh*>;
        if (options.Report) *options.Report = TGmsLoadReport{};

        GmsFile File(FileName, options.AllowPipes);
        ReadGmsFrames(File, *Meshes, options);
        File.close();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// ---- frames made elsewhere ----------------------------------------------------------

// The arrays go into one block in the reader's order: vertices, vertex normals, faces,
// face normals.
void TGLMultyMesh::TakeFrames(std::vector<MeshFrame>&& frames) {
    try {
        ReleaseFrames(Meshes);
        Meshes = new std::vector<TGLMesh*>;
        Meshes->reserve(frames.size());
        for (MeshFrame& frame : frames) {
            const auto vertexCount = static_cast<std::int32_t>(frame.Vertices.size());
            const auto faceCount = static_cast<std::int32_t>(frame.Faces.size());
            std::size_t bytes;
            if (frame.Vertices.size() > INT32_MAX || frame.Faces.size() > INT32_MAX ||
                !FrameBlockBytes(vertexCount, faceCount, sizeof(void*) * 8, bytes))
                throw EOutOfMemory();
            auto mesh = std::make_unique<TGLMesh>();
            mesh->Block = AllocateBlock(bytes, true);
            mesh->BlockBytes = bytes;
            mesh->VertexCount = vertexCount;
            mesh->FaceCount = faceCount;
            char* next = static_cast<char*>(mesh->Block);
            mesh->Vertices = Carve(next, frame.Vertices, frame.Vertices.size());
            mesh->VertexNormals = Carve(next, frame.VertexNormals, frame.Vertices.size());
            mesh->Faces = Carve(next, frame.Faces, frame.Faces.size());
            mesh->FaceNormals = Carve(next, frame.FaceNormals, frame.Faces.size());
            mesh->Extent = ExtentOf(frame.Vertices);
            frame = MeshFrame{};
            Meshes->push_back(mesh.release());
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
