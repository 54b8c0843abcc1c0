// The GMS reader's rules: markers, skipped lines, records, numbers, the end of the file.

#include "MeshTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

// Element comparisons and printing, where argument lookup finds them.
bool operator==(const TVertex& a, const TVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool operator==(const TFace& a, const TFace& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c;
}
std::ostream& operator<<(std::ostream& out, const TVertex& v) {
    return out << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
}
std::ostream& operator<<(std::ostream& out, const TFace& f) {
    return out << '[' << f.a << ' ' << f.b << ' ' << f.c << ']';
}
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A frame's arrays as plain values, for comparing with what a file should give.
struct FrameValues {
    std::vector<TVertex> vertices;
    std::vector<TFace> faces;
    std::vector<TVertex> faceNormals;
    std::vector<TVertex> vertexNormals;
    float extent;
};

FrameValues ValuesOf(const TGLMesh& frame) {
    FrameValues v;
    const auto count = [](std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; };
    v.vertices.assign(frame.Vertices, frame.Vertices + count(frame.VertexCount));
    v.faces.assign(frame.Faces, frame.Faces + count(frame.FaceCount));
    v.faceNormals.assign(frame.FaceNormals, frame.FaceNormals + count(frame.FaceCount));
    v.vertexNormals.assign(frame.VertexNormals, frame.VertexNormals + count(frame.VertexCount));
    v.extent = frame.Extent;
    return v;
}

bool operator==(const FrameValues& a, const FrameValues& b) {
    return a.vertices == b.vertices && a.faces == b.faces && a.faceNormals == b.faceNormals &&
           a.vertexNormals == b.vertexNormals && a.extent == b.extent;
}

template <class T> std::ostream& operator<<(std::ostream& out, const std::vector<T>& items) {
    for (const T& item : items)
        out << item;
    return out;
}
std::ostream& operator<<(std::ostream& out, const FrameValues& v) {
    return out << "vertices " << v.vertices << " faces " << v.faces << " face normals "
               << v.faceNormals << " vertex normals " << v.vertexNormals << " extent " << v.extent;
}

std::vector<FrameValues> LoadValues(std::string_view text) {
    TGLMultyMesh mesh;
    LoadText(mesh, text);
    std::vector<FrameValues> frames;
    for (int i = 0; i < mesh.FrameCount(); ++i)
        frames.push_back(ValuesOf(Frame(mesh, i)));
    return frames;
}

const FrameValues kTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 2}},
                            {{0, 0, 1}},
                            {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                            1.0f};

const FrameValues kEmptyFrame{{}, {}, {}, {}, kInf};

TEST(GmsReader, ReadsTheOneTriangleBlock) {
    TGLMultyMesh mesh;
    LoadText(mesh, kTriangleBlock);
    ASSERT_EQ(mesh.FrameCount(), 1);
    EXPECT_EQ(Frame(mesh, 0).VertexCount, 3);
    EXPECT_EQ(Frame(mesh, 0).FaceCount, 1);
    EXPECT_EQ(ValuesOf(Frame(mesh, 0)), kTriangle);
}

TEST(GmsReader, ReadsEveryBlockInFileOrder) {
    const std::string second = "New object\nnumverts numfaces\n1 0\n\n2 0 0\n\n\n\n\n\n\n5 5 5\n";
    const auto frames = LoadValues(std::string(kTriangleBlock) + "end mesh\n" + second);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], kTriangle);
    EXPECT_EQ(frames[1], (FrameValues{{{2, 0, 0}}, {}, {}, {{5, 5, 5}}, 0.5f}));
}

} // namespace
