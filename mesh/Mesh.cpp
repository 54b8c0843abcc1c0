#include "Mesh.h"

#include "Errors.h"
#include "GmsLoad.h"
#include "GmsLoadReport.h"
#include "MeshMemory.h"

#include <GL/gl.h>
#include <new>

// ---- drawing --------------------------------------------------------------------------

namespace {

const GLfloat* Components(const TVertex& v) {
    return reinterpret_cast<const GLfloat*>(&v);
}

} // namespace

// The four arrays live in one block (see TakeArrays), released in one go.
TGLMesh::~TGLMesh() {
    FreeBlock(Block, BlockBytes);
}

void TGLMesh::Draw(bool Smooth) const {
    for (std::int32_t i = 0; i < FaceCount; ++i) {
        glBegin(GL_TRIANGLES);
        const TFace& face = Faces[i];
        if (Smooth) {
            for (const std::int32_t corner : {face.a, face.b, face.c}) {
                glNormal3fv(Components(VertexNormals[corner]));
                glVertex3fv(Components(Vertices[corner]));
            }
        } else {
            glNormal3fv(Components(FaceNormals[i]));
            glVertex3fv(Components(Vertices[face.a]));
            glVertex3fv(Components(Vertices[face.b]));
            glVertex3fv(Components(Vertices[face.c]));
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

void TGLMultyMesh::LoadFromFile(const std::string& FileName, const TGmsLoadOptions& options) {
    try {
        if (Meshes) {
            for (TGLMesh* frame : *Meshes)
                delete frame;
            delete Meshes;
            Meshes = nullptr;
        }
        Meshes = new std::vector<TGLMesh*>;
        Imported.reset();
        if (options.Report) *options.Report = TGmsLoadReport{};

        GmsFile File(FileName, options.AllowPipes);
        ReadGmsFrames(File, *Meshes, options);
        File.Close();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
