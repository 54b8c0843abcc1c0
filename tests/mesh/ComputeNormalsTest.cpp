// Normals the import computes are all of unit length, as `gms check --strict` wants them:
// where the geometry gives no direction, they point up.

#include "MeshFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float Length(const TVertex& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(ComputeNormals, EveryNormalIsOfUnitLength) {
    struct Case {
        const char* name;
        std::vector<TVertex> vertices;
        std::vector<TFace> faces;
    };
    const Case cases[] = {
        {"a vertex no face uses", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}}},
        {"a degenerate face", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}},
        {"a face of one corner three times", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFrame frame;
        frame.Vertices = c.vertices;
        frame.Faces = c.faces;
        ComputeNormals(frame);
        for (const TVertex& n : frame.VertexNormals)
            EXPECT_NEAR(Length(n), 1.0f, 1e-6f);
        for (const TVertex& n : frame.FaceNormals)
            EXPECT_NEAR(Length(n), 1.0f, 1e-6f);
    }
    // A face that has a direction keeps its own.
    MeshFrame frame;
    frame.Vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    frame.Faces = {{0, 1, 2}};
    ComputeNormals(frame);
    EXPECT_EQ(frame.FaceNormals[0].z, -1.0f);
}

} // namespace
