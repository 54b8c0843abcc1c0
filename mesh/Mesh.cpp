#include "Mesh.h"

#include "Errors.h"
#include "GmsReader.h"
#include "MeshMemory.h"

#include <GL/gl.h>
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

// ---- reading --------------------------------------------------------------------------

namespace {

// Reads up to `count` records of three reals. Past the end of the file every record would
// be (0, 0, 0), which the zero-filled block already holds, so reading stops there and the
// untouched pages stay uncommitted. Returns the number of records the file supplied.
std::int64_t readVectors(GmsReader& file, TVertex* into, std::int64_t count) {
    std::int64_t i = 0;
    for (; i < count && !file.atEnd(); ++i)
        into[i] = file.readRealTriple();
    return i;
}

// Face positions [begin, end) in the file whose faces were dropped.
struct DroppedFaces {
    std::int64_t begin, end;
};

void noteDropped(std::vector<DroppedFaces>& dropped, std::int64_t begin, std::int64_t end) {
    if (!dropped.empty() && dropped.back().end == begin)
        dropped.back().end = end;
    else
        dropped.push_back({begin, end});
}

// A face with a corner outside 1 .. vertexCount cannot be drawn from this frame's arrays:
// it is dropped, and its face normal with it. Returns the number of faces kept.
std::int32_t readFaces(GmsReader& file, TFace* into, std::int32_t count, std::int32_t vertexCount,
                       std::vector<DroppedFaces>& dropped) {
    const auto inside = [vertexCount](std::int32_t n) { return n >= 1 && n <= vertexCount; };
    std::int32_t kept = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        // Past the end of the file every corner reads as 0: all the remaining faces go.
        if (file.atEnd()) {
            noteDropped(dropped, i, count);
            break;
        }
        std::int32_t corner[3];
        file.readIntegerTriple(corner);
        if (inside(corner[0]) && inside(corner[1]) && inside(corner[2]))
            into[kept++] = {corner[0] - 1, corner[1] - 1, corner[2] - 1};
        else
            noteDropped(dropped, i, i + 1);
    }
    return kept;
}

// Face normals are read for every face of the file and kept for the faces kept.
void readFaceNormals(GmsReader& file, TVertex* into, std::int32_t count,
                     const std::vector<DroppedFaces>& dropped) {
    std::size_t run = 0;
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < count && !file.atEnd(); ++i) {
        const TVertex normal = file.readRealTriple();
        while (run < dropped.size() && dropped[run].end <= i)
            ++run;
        if (run < dropped.size() && dropped[run].begin <= i) continue;
        into[kept++] = normal;
    }
}

// 1 / the largest coordinate, taken with its sign. The vertices the file did not supply
// are 0 and cannot raise the maximum, so only the supplied ones are looked at.
float extentOf(const TVertex* vertices, std::int64_t supplied) {
    float largest = 0.0f;
    for (std::int64_t i = 0; i < supplied; ++i)
        for (const float c : {vertices[i].x, vertices[i].y, vertices[i].z})
            if (c > largest) largest = c;
    return largest > 0.0f ? 1.0f / largest : std::numeric_limits<float>::infinity();
}

} // namespace

void TGLMultyMesh::LoadFromFile(const std::string& FileName) {
    try {
        if (Meshes) {
            for (TGLMesh* frame : *Meshes)
                delete frame;
            delete Meshes;
            Meshes = nullptr;
        }
        Meshes = new std::vector<TGLMesh*>;

        GmsReader File(FileName);
        while (!File.atEnd())
            if (File.readLineIs("New object")) ReadNextMesh(File);
        File.close();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Vertices, VertexNormals, Faces and FaceNormals, in that order, in one zero-filled block;
// a count of 0 or less gives no array. A file of at least half the block's size can fill
// it (a record takes 6 bytes or more), and the block may then use huge pages; true then.
bool TGLMultyMesh::takeArrays(TGLMesh& mesh, std::int64_t fileBytesLeft) {
    constexpr std::size_t kElement = 12;
    const auto bytesFor = [](std::int32_t count) {
        return count > 0 ? static_cast<std::size_t>(count) * kElement : 0;
    };
    const std::size_t vertexBytes = bytesFor(mesh.VertexCount);
    const std::size_t faceBytes = bytesFor(mesh.FaceCount);
    mesh.BlockBytes = 2 * (vertexBytes + faceBytes);
    const bool fillable = static_cast<std::uint64_t>(fileBytesLeft) >= mesh.BlockBytes / 2;
    mesh.Block = AllocateBlock(mesh.BlockBytes, fillable);
    char* at = static_cast<char*>(mesh.Block);
    const auto carve = [&at](std::size_t bytes) {
        void* array = bytes > 0 ? at : nullptr;
        at += bytes;
        return array;
    };
    mesh.Vertices = static_cast<TVertex*>(carve(vertexBytes));
    mesh.VertexNormals = static_cast<TVertex*>(carve(vertexBytes));
    mesh.Faces = static_cast<TFace*>(carve(faceBytes));
    mesh.FaceNormals = static_cast<TVertex*>(carve(faceBytes));
    return fillable;
}

void TGLMultyMesh::ReadNextMesh(GmsReader& File) {
    auto mesh = std::make_unique<TGLMesh>();

    // The search for the counts goes on through any line, another "New object" included.
    bool found;
    do
        found = File.readLineIs("numverts numfaces");
    while (!found && !File.atEnd());

    std::int32_t counts[2];
    File.readIntegers(counts, 2);
    const std::int32_t vertexCount = counts[0];
    const std::int32_t faceCount = counts[1];
    mesh->VertexCount = vertexCount;
    mesh->FaceCount = faceCount;
    // Declared after the mesh, so it ends before a failure releases the block.
    const std::jthread prefault = takeArrays(*mesh, File.bytesLeft())
                                      ? PrefaultBlock(mesh->Block, mesh->BlockBytes)
                                      : std::jthread();

    File.skipLines(1);
    const std::int64_t suppliedVertices = readVectors(File, mesh->Vertices, vertexCount);
    File.skipLines(2);
    std::vector<DroppedFaces> dropped;
    const std::int32_t keptFaces = readFaces(File, mesh->Faces, faceCount, vertexCount, dropped);
    File.skipLines(2);
    readFaceNormals(File, mesh->FaceNormals, faceCount, dropped);
    File.skipLines(2);
    readVectors(File, mesh->VertexNormals, vertexCount);

    mesh->Extent = extentOf(mesh->Vertices, suppliedVertices);
    if (faceCount > 0) mesh->FaceCount = keptFaces;
    Meshes->push_back(mesh.get());
    mesh.release();
}
