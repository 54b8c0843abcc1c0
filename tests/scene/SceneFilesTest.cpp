// Every file of the sample scene, read back through the program's reader: frame counts,
// indices, normals and the auto-scale of each frame.

#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace {

class EveryFile : public testing::TestWithParam<SceneFile> {};

// The vertex and face counts that each block of the file gives, read from its text.
std::vector<std::pair<int, int>> countsInText(const std::string& file) {
    std::ifstream in(scenePath(file));
    std::vector<std::pair<int, int>> counts;
    std::string line;
    while (std::getline(in, line)) {
        if (line != "numverts numfaces") continue;
        std::getline(in, line);
        std::istringstream numbers(line);
        int v = 0, f = 0;
        numbers >> v >> f;
        counts.emplace_back(v, f);
    }
    return counts;
}

TEST_P(EveryFile, ReadsBackWithItsFrameCount) {
    const SceneFile& file = GetParam();
    const TGLMultyMesh& mesh = loaded(file.path);
    switch (file.kind) {
    case Kind::Dance:
        EXPECT_GE(mesh.FrameCount(), 48);
        EXPECT_LE(mesh.FrameCount(), 120);
        break;
    case Kind::StillPose:
    case Kind::Tree:
        EXPECT_EQ(mesh.FrameCount(), 1);
        break;
    case Kind::Prop:
        EXPECT_GE(mesh.FrameCount(), 12);
        break;
    }
    for (int k = 0; k < mesh.FrameCount(); ++k)
        EXPECT_GT(frameOf(file.path, k).FaceCount, 0);
}

// The reader drops faces with corners outside the vertices, so the counts it keeps are
// compared with the ones the file gives.
TEST_P(EveryFile, KeepsEveryFaceWithEveryIndexInRange) {
    const std::string& file = GetParam().path;
    auto counts = countsInText(file);
    ASSERT_EQ(static_cast<int>(counts.size()), loaded(file).FrameCount());
    for (int k = 0; k < loaded(file).FrameCount(); ++k) {
        const TGLMesh& frame = frameOf(file, k);
        EXPECT_EQ(frame.VertexCount, counts[k].first) << "frame " << k;
        ASSERT_EQ(frame.FaceCount, counts[k].second) << "frame " << k;
        for (int f = 0; f < frame.FaceCount; ++f) {
            for (int corner : {frame.Faces[f].a, frame.Faces[f].b, frame.Faces[f].c}) {
                ASSERT_GE(corner, 0);
                ASSERT_LT(corner, frame.VertexCount);
            }
        }
    }
}

// Each part is closed (every edge is met once each way by two triangles) and wound so
// that it encloses a positive volume, and each stored face normal is the one its
// winding gives: so the normals point outwards.
TEST_P(EveryFile, FaceNormalsFollowTheWindingOfClosedOutwardParts) {
    const std::string& file = GetParam().path;
    for (int k = 0; k < loaded(file).FrameCount(); ++k) {
        const TGLMesh& frame = frameOf(file, k);
        std::map<std::pair<int, int>, int> edges;
        for (int f = 0; f < frame.FaceCount; ++f) {
            const TFace& t = frame.Faces[f];
            Vec3 a = pointOf(frame.Vertices[t.a]), b = pointOf(frame.Vertices[t.b]),
                 c = pointOf(frame.Vertices[t.c]);
            Vec3 wound = Cross(b - a, c - a);
            Vec3 stored = pointOf(frame.FaceNormals[f]);
            ASSERT_GT(Dot(wound, stored) / (Length(wound) * Length(stored)), 0.999)
                << "frame " << k << ", face " << f;
            ++edges[{t.a, t.b}];
            ++edges[{t.b, t.c}];
            ++edges[{t.c, t.a}];
        }
        for (const auto& [edge, uses] : edges) {
            ASSERT_EQ(uses, 1) << "frame " << k << ": edge used twice the same way";
            ASSERT_TRUE(edges.count({edge.second, edge.first})) << "frame " << k << ": open edge";
        }
        for (const std::vector<int>& part : parts(frame)) {
            double volume = 0;
            for (int f : part) {
                const TFace& t = frame.Faces[f];
                volume += Dot(pointOf(frame.Vertices[t.a]),
                              Cross(pointOf(frame.Vertices[t.b]), pointOf(frame.Vertices[t.c])));
            }
            ASSERT_GT(volume, 0) << "frame " << k << ": a part is wound inside out";
        }
    }
}

// Smooth shading needs each vertex normal to be the mean of its faces' normals.
TEST_P(EveryFile, VertexNormalsAverageTheAdjacentFaces) {
    const std::string& file = GetParam().path;
    const TGLMesh& frame = frameOf(file, loaded(file).FrameCount() - 1);
    std::vector<Vec3> sums(frame.VertexCount, Vec3{0, 0, 0});
    for (int f = 0; f < frame.FaceCount; ++f) {
        Vec3 n = pointOf(frame.FaceNormals[f]);
        n = {n.x / Length(n), n.y / Length(n), n.z / Length(n)};
        for (int corner : {frame.Faces[f].a, frame.Faces[f].b, frame.Faces[f].c})
            sums[corner] = {sums[corner].x + n.x, sums[corner].y + n.y, sums[corner].z + n.z};
    }
    for (int i = 0; i < frame.VertexCount; ++i) {
        Vec3 stored = pointOf(frame.VertexNormals[i]);
        EXPECT_NEAR(Length(stored), 1.0, 0.01) << "vertex " << i;
        ASSERT_GT(Dot(stored, sums[i]) / (Length(stored) * Length(sums[i])), 0.999)
            << "vertex " << i;
    }
}

// The viewer scales every frame by 1 over its largest coordinate: a frame with another
// largest coordinate would jump in size.
TEST_P(EveryFile, KeepsTheSameLargestCoordinateInEveryFrame) {
    const std::string& file = GetParam().path;
    const float first = frameOf(file, 0).Extent;
    EXPECT_GT(first, 0.0f);
    for (int k = 1; k < loaded(file).FrameCount(); ++k)
        ASSERT_EQ(frameOf(file, k).Extent, first) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Scene, EveryFile, testing::ValuesIn(sceneFiles()),
                         [](const testing::TestParamInfo<SceneFile>& info) {
                             std::string name;
                             for (char c : info.param.path)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
