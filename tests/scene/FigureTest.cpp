// The dancing figure: which way it faces, where it stands, how it is built, and how its
// dances loop and differ.

#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> figureFiles() {
    auto files = filesOfKind(Kind::Dance);
    files.push_back("1/l.gms");
    return files;
}

// A foot is the part that touches the floor; its toes reach forwards, low, from the
// ankle at its top. So the foot's middle lies ahead of its top: that shows which way
// the figure faces without knowing how its parts are made.
TEST(Figure, FacesPlusYAtTheStartOfEveryDanceAndInTheStillPose) {
    for (const std::string& file : figureFiles()) {
        const TGLMesh& frame = frameOf(file, 0);
        auto partList = parts(frame);
        const int floor = floorPart(frame, partList);
        double top = 0;
        for (int i : figureCorners(frame))
            top = std::max(top, double(frame.Vertices[i].z));

        double ahead = 0, aside = 0;
        int feet = 0;
        for (int p = 0; p < static_cast<int>(partList.size()); ++p) {
            if (p == floor) continue;
            auto corners = cornersOf(frame, partList[p]);
            double low = 1e30, high = -1e30;
            for (int i : corners) {
                low = std::min(low, double(frame.Vertices[i].z));
                high = std::max(high, double(frame.Vertices[i].z));
            }
            if (low > 0.01 * top) continue;
            Vec3 middle{0, 0, 0}, ankle{0, 0, 0};
            int ankleCount = 0;
            for (int i : corners) {
                const TVertex& v = frame.Vertices[i];
                middle = {middle.x + v.x / corners.size(), middle.y + v.y / corners.size(), 0};
                if (v.z > low + 0.6 * (high - low)) {
                    ankle = {ankle.x + v.x, ankle.y + v.y, 0};
                    ++ankleCount;
                }
            }
            ahead += middle.y - ankle.y / ankleCount;
            aside += middle.x - ankle.x / ankleCount;
            ++feet;
        }
        ASSERT_GE(feet, 1) << file;
        EXPECT_GT(ahead / feet, 0.01 * top) << file;
        EXPECT_LT(std::abs(aside / feet), ahead / feet) << file;
    }
}

// The last frame leads into the first no further than the frames around it move.
TEST(Figure, EveryDanceLoopsWithoutAJump) {
    for (const std::string& file : filesOfKind(Kind::Dance)) {
        const int n = loaded(file).FrameCount();
        double wrap = largestMove(frameOf(file, n - 1), frameOf(file, 0));
        double before = largestMove(frameOf(file, n - 2), frameOf(file, n - 1));
        double after = largestMove(frameOf(file, 0), frameOf(file, 1));
        EXPECT_LE(wrap, 1.5 * std::max(before, after) + 0.002) << file;
    }
}

TEST(Figure, EveryFrameOfADanceHasTheSameCornersAndFaces) {
    for (const std::string& file : figureFiles()) {
        const TGLMesh& first = frameOf(file, 0);
        for (int k = 1; k < loaded(file).FrameCount(); ++k) {
            const TGLMesh& frame = frameOf(file, k);
            ASSERT_EQ(frame.VertexCount, first.VertexCount) << file << " frame " << k;
            ASSERT_TRUE(std::equal(frame.Faces, frame.Faces + frame.FaceCount, first.Faces,
                                   first.Faces + first.FaceCount,
                                   [](const TFace& a, const TFace& b) {
                                       return a.a == b.a && a.b == b.b && a.c == b.c;
                                   }))
                << file << " frame " << k;
        }
    }
}

// Head, neck, torso, hips, and both arms and legs in three parts each, on the floor.
TEST(Figure, IsSixteenClosedPartsOfAtLeast600TrianglesOnAFloor) {
    const TGLMesh& frame = frameOf("1/l.gms", 0);
    auto partList = parts(frame);
    EXPECT_EQ(partList.size(), 17u);
    int floor = floorPart(frame, partList);
    EXPECT_GE(frame.FaceCount - static_cast<int>(partList[floor].size()), 600);
}

// The floor's top is z = 0: the figure never sinks into it, stands on it in the still
// pose, and reaches most of the way up to the largest coordinate.
TEST(Figure, StandsOnTheFloorAndFillsMostOfTheHeight) {
    for (const std::string& file : figureFiles()) {
        double highest = 0;
        for (int k = 0; k < loaded(file).FrameCount(); ++k) {
            const TGLMesh& frame = frameOf(file, k);
            auto partList = parts(frame);
            for (int i : cornersOf(frame, partList[floorPart(frame, partList)]))
                ASSERT_LE(frame.Vertices[i].z, 0.0f) << file;
            double lowest = 1e30;
            for (int i : figureCorners(frame)) {
                lowest = std::min(lowest, double(frame.Vertices[i].z));
                highest = std::max(highest, double(frame.Vertices[i].z) * frame.Extent);
            }
            ASSERT_GE(lowest, 0.0) << file << " frame " << k;
            if (file == "1/l.gms") {
                EXPECT_EQ(lowest, 0.0);
            }
        }
        EXPECT_GT(highest, 0.8) << file;
        EXPECT_LT(highest, 1.0) << file;
    }
}

// Two commands playing the same dance would be a fault of the table: at the same points
// of their loops, every two dances hold clearly different poses.
TEST(Figure, EveryDanceDiffersFromEveryOther) {
    auto files = filesOfKind(Kind::Dance);
    auto poseAt = [](const std::string& file, double phase) -> const TGLMesh& {
        return frameOf(file, static_cast<int>(phase * loaded(file).FrameCount()));
    };
    for (std::size_t a = 0; a < files.size(); ++a) {
        for (std::size_t b = a + 1; b < files.size(); ++b) {
            double apart = 0;
            for (double phase : {0.0, 0.2, 0.4, 0.6, 0.8})
                apart =
                    std::max(apart, largestMove(poseAt(files[a], phase), poseAt(files[b], phase)));
            EXPECT_GT(apart, 0.1) << files[a] << " and " << files[b];
        }
    }
}

} // namespace
