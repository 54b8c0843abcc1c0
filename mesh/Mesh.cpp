#include "Mesh.h"

#include "Errors.h"
#include "GmsLoad.h"
#include "GmsLoadReport.h"
#include "MeshFrame.h"
#include "MeshMemory.h"

#include <GL/gl.h>
#include <algorithm>
#include <new>
#include <vector>

// ---- drawing --------------------------------------------------------------------------

namespace {

const GLfloat* Components(const TVertex& v) {
    // OpenGL reads three consecutive floats through this pointer, so TVertex must begin with x, y
    // and z as unpadded floats.
    return reinterpret_cast<const GLfloat*>(&v);
}

// The normal that goes out with a corner of triangle `face`: the face's own, or the
// corner vertex's when smooth. Both ways of drawing take it from here.
const TVertex& CornerNormal(const TGLMesh& mesh, std::int32_t face, std::int32_t corner,
                            bool smooth) {
    return smooth ? mesh.VertexNormals[corner] : mesh.FaceNormals[face];
}

// Triangles handed to GL at a time: a buffer of corners the processor's cache keeps, and a
// flush after each, so the driver's threads fill in the pixels of one batch while the next
// is set up and its memory is used again (a frame of 100,000 triangles drew in 25 ms with
// 30 MB of the driver's, 15 ms with a fifth of that).
constexpr std::int32_t kBatchTriangles = 16384;

// Triangles of corners given as normal, position, normal, position ...
void DrawCorners(const std::vector<TVertex>& corners) {
    if (corners.empty()) return;
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 2 * sizeof(TVertex), &corners[0]);
    glVertexPointer(3, GL_FLOAT, 2 * sizeof(TVertex), &corners[1]);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// A model's frame in the current colour: its corners as arrays, both faces lit (each side
// by its own normal).
void DrawImported(const TGLMesh& frame, bool smooth) {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    frame.DrawBatched(smooth);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

} // namespace

// The four arrays live in one block (see TakeArrays), released in one go.
TGLMesh::TGLMesh() = default;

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
                glNormal3fv(Components(CornerNormal(*this, i, corner, true)));
                glVertex3fv(Components(Vertices[corner]));
            }
        } else {
            // One normal holds for all three corners.
            glNormal3fv(Components(CornerNormal(*this, i, face.a, false)));
            glVertex3fv(Components(Vertices[face.a]));
            glVertex3fv(Components(Vertices[face.b]));
            glVertex3fv(Components(Vertices[face.c]));
        }
        glEnd();
    }
}

void TGLMesh::DrawBatched(bool Smooth) const {
    std::vector<TVertex> corners; // normal, position; three per triangle
    corners.reserve(static_cast<std::size_t>(std::clamp(FaceCount, 0, kBatchTriangles)) * 6);
    for (std::int32_t first = 0; first < FaceCount; first += kBatchTriangles) {
        corners.clear();
        const std::int32_t end = std::min(FaceCount, first + kBatchTriangles);
        for (std::int32_t i = first; i < end; ++i) {
            const TFace& face = Faces[i];
            for (const std::int32_t corner : {face.a, face.b, face.c}) {
                corners.push_back(CornerNormal(*this, i, corner, Smooth));
                corners.push_back(Vertices[corner]);
            }
        }
        DrawCorners(corners);
        glFlush();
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
    Draw(MeshSubmission::PerTriangle);
}

void TGLMultyMesh::Draw(MeshSubmission submission, FigureDraw* imported) {
    const std::int32_t count = FrameCount();
    if (count == 0) return;
    if (CurrentFrame < 0 || CurrentFrame >= count) CurrentFrame = 0;
    if (AutoScale) Scale = (*Meshes)[static_cast<std::size_t>(CurrentFrame)]->Extent;
    DrawFrame(CurrentFrame, submission, imported);
    if (Animate && ++CurrentFrame > count - 1) CurrentFrame = 0;
}

void TGLMultyMesh::DrawFrame(std::int32_t index, MeshSubmission submission,
                             FigureDraw* imported) const {
    const TGLMesh& frame = *(*Meshes)[static_cast<std::size_t>(index)];
    if (AutoScale) glScalef(frame.Extent, frame.Extent, frame.Extent);
    if (Imported && imported)
        imported->DrawFrame(*this, index, Smooth);
    else if (Imported)
        DrawImported(frame, Smooth);
    else if (submission == MeshSubmission::PerTriangle)
        frame.Draw(Smooth);
    else
        frame.DrawBatched(Smooth);
}

// ---- reading ------------------------------------------------------------------------

void TGLMultyMesh::LoadFromFile(const std::string& FileName) {
    LoadFromFile(FileName, GmsLoadOptions{});
}

void TGLMultyMesh::LoadFromFile(const std::string& FileName, GmsLoadReport* report) {
    LoadFromFile(FileName, GmsLoadOptions{.Report = report});
}

void TGLMultyMesh::LoadFromFile(const std::string& FileName, const GmsLoadOptions& options) {
    try {
        if (Meshes) {
            for (TGLMesh* frame : *Meshes)
                delete frame;
            delete Meshes;
            Meshes = nullptr;
        }
        Meshes = new std::vector<TGLMesh*>;
        Imported = false;
        Colours.reset();
        if (options.Report) *options.Report = GmsLoadReport{};

        GmsFile File(FileName, options.AllowPipes);
        ReadGmsFrames(File, *Meshes, options);
        File.Close();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
