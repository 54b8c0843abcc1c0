// The trees and the prop: the shapes the viewer's placing and scaling rely on.

#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Box {
    Vec3 low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
};

Box boxOf(const TGLMesh& frame) {
    Box b;
    for (int i = 0; i < frame.VertexCount; ++i) {
        const TVertex& v = frame.Vertices[i];
        b.low = {std::min(b.low.x, double(v.x)), std::min(b.low.y, double(v.y)),
                 std::min(b.low.z, double(v.z))};
        b.high = {std::max(b.high.x, double(v.x)), std::max(b.high.y, double(v.y)),
                  std::max(b.high.z, double(v.z))};
    }
    return b;
}

// Each tree is scaled by its height, stands on its foot and is narrower than it is tall.
TEST(Trees, StandOnTheirFootAndAreTallerThanWide) {
    for (const std::string& file : filesOfKind(Kind::Tree)) {
        const TGLMesh& frame = frameOf(file, 0);
        Box b = boxOf(frame);
        EXPECT_EQ(b.low.z, 0.0) << file;
        EXPECT_EQ(largestCoordinate(frame), b.high.z) << file;
        EXPECT_LT(b.high.x - b.low.x, b.high.z) << file;
        EXPECT_LT(b.high.y - b.low.y, b.high.z) << file;
    }
}

// Birch narrow, oak broad, fir in between: the three read as different trees.
TEST(Trees, BirchIsTheNarrowestAndOakTheBroadest) {
    auto width = [](const std::string& file) {
        Box b = boxOf(frameOf(file, 0));
        return (b.high.x - b.low.x) / b.high.z;
    };
    EXPECT_LT(width("tree/bereza.gms"), 0.45);
    EXPECT_LT(width("tree/bereza.gms"), width("tree/elka.gms"));
    EXPECT_LT(width("tree/elka.gms"), width("tree/dub.gms"));
}

// A flat ring in its xy plane, centred on its axis, whose star turns from frame to frame
// and comes back round at the end of the loop.
TEST(Prop, IsAFlatRingThatSpinsAndLoops) {
    const std::string file = "12.gms";
    const int n = loaded(file).FrameCount();
    Box b = boxOf(frameOf(file, 0));
    EXPECT_NEAR(b.high.x, -b.low.x, 1e-3);
    EXPECT_NEAR(b.high.y, -b.low.y, 1e-3);
    EXPECT_LT(b.high.z - b.low.z, 0.5 * (b.high.x - b.low.x));

    double step = largestMove(frameOf(file, 0), frameOf(file, 1));
    EXPECT_GT(step, 0.01);
    for (int k = 1; k + 1 < n; ++k)
        EXPECT_NEAR(largestMove(frameOf(file, k), frameOf(file, k + 1)), step, 0.005);
    EXPECT_NEAR(largestMove(frameOf(file, n - 1), frameOf(file, 0)), step, 0.005);
}

} // namespace
