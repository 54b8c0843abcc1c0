// The writer's files read back to the same arrays, and it refuses what would not.

#include "GmsWriter.h"
#include "Errors.h"
#include "MeshFrame.h"
#include "MeshTestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Compares raw bytes rather than values, so a lost sign on -0.0 counts as a difference that ==
// would miss. It reads expected.size() elements from stored, so callers assert the matching count
// first. With nothing expected, stored is not touched at all.
template <class T> bool SameBytes(const T* stored, const std::vector<T>& expected) {
    // 12 bytes is one element of three 4-byte components, so T has to have exactly that size.
    return expected.empty() || std::memcmp(stored, expected.data(), expected.size() * 12) == 0;
}

// Keeps the arrays parallel, one normal per vertex and one per face, because the writer refuses a
// frame whose counts disagree.
MeshFrame RandomFrame(std::mt19937& random, int vertexCount, int faceCount) {
    std::uniform_int_distribution<std::uint32_t> bits;
    // Draws whole bit patterns instead of a range of values, so denormals and extreme magnitudes
    // turn up too. Infinities and NaNs are drawn again, since the writer refuses them.
    const auto value = [&] {
        for (;;) {
            const float f = std::bit_cast<float>(bits(random));
            if (std::isfinite(f)) return f;
        }
    };
    MeshFrame frame;
    for (int i = 0; i < vertexCount; ++i) {
        frame.Vertices.push_back({value(), value(), value()});
        frame.VertexNormals.push_back({value(), value(), value()});
    }
    // Corners are 0-based and both bounds are inclusive: with 300 vertices they run from 0 to 299.
    // A face may name the same vertex twice.
    std::uniform_int_distribution<std::int32_t> corner(0, vertexCount - 1);
    for (int i = 0; i < faceCount; ++i) {
        frame.Faces.push_back({corner(random), corner(random), corner(random)});
        frame.FaceNormals.push_back({value(), value(), value()});
    }
    return frame;
}

TEST(GmsWriter, FramesReadBackToTheSameArrays) {
    std::mt19937 random(7);
    // Frame 1 is empty and stands between full ones, so a reader that loses its place there fails
    // on the frames after it.
    std::vector<MeshFrame> frames{RandomFrame(random, 50, 80), RandomFrame(random, 0, 0),
                                  RandomFrame(random, 1, 1), RandomFrame(random, 300, 10)};
    // Values that a careless trip through text would change: a zero with a sign, a fraction with
    // no exact binary form, both ends of the float range, a negative denormal, and 2^24, beyond
    // which floats skip integers.
    const float special[] = {-0.0f,
                             0.1f,
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min(),
                             -1e-40f,
                             16777216.0f};
    for (const float f : special)
        frames[2].Vertices.push_back({f, -f, f});
    // Six vertices were added to the one already there, so the normals must grow from one to seven
    // to match. The existing normal is kept.
    frames[2].VertexNormals.resize(frames[2].Vertices.size(), {0, 0, 1});

    // Taken after the last push and resize, which change the counts and may move the arrays'
    // storage.
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    TempFolder folder;
    const std::string path = (folder.Path() / "written.gms").string();
    WriteGmsFile(path, views);

    TGLMultyMesh mesh;
    mesh.LoadFromFile(path);
    ASSERT_EQ(mesh.FrameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TGLMesh& frame = Frame(mesh, i);
        // Both counts are asserted before the byte comparisons, which would otherwise read past
        // the end of a shorter loaded array.
        ASSERT_EQ(frame.VertexCount, static_cast<std::int32_t>(frames[i].Vertices.size()));
        ASSERT_EQ(frame.FaceCount, static_cast<std::int32_t>(frames[i].Faces.size()));
        EXPECT_TRUE(SameBytes(frame.Vertices, frames[i].Vertices));
        EXPECT_TRUE(SameBytes(frame.Faces, frames[i].Faces));
        EXPECT_TRUE(SameBytes(frame.FaceNormals, frames[i].FaceNormals));
        EXPECT_TRUE(SameBytes(frame.VertexNormals, frames[i].VertexNormals));
    }
}

// More frames than one batch of formatting threads takes, each of its own size, so a
// batch or a run written out of turn shows as a frame in the wrong place.
TEST(GmsWriter, ManyFramesGoOutInFileOrder) {
    std::mt19937 random(5);
    std::vector<MeshFrame> frames;
    // 97 and 13 share no factor, so a pair of counts repeats only after 1261 frames and all 301
    // differ. Frame 100, for example, has 4 vertices and 9 faces.
    for (int i = 0; i < 301; ++i)
        frames.push_back(RandomFrame(random, 1 + i % 97, i % 13));
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    TempFolder folder;
    const std::string path = (folder.Path() / "many.gms").string();
    WriteGmsFile(path, views);

    TGLMultyMesh mesh;
    mesh.LoadFromFile(path);
    ASSERT_EQ(mesh.FrameCount(), 301);
    for (int i = 0; i < 301; ++i) {
        SCOPED_TRACE(i);
        const TGLMesh& frame = Frame(mesh, i);
        ASSERT_EQ(frame.VertexCount, 1 + i % 97);
        ASSERT_EQ(frame.FaceCount, i % 13);
        EXPECT_TRUE(SameBytes(frame.Vertices, frames[i].Vertices));
        EXPECT_TRUE(SameBytes(frame.Faces, frames[i].Faces));
    }
}

// Big enough for its arrays to take the huge-page path of the allocator.
TEST(GmsWriter, ALargeFrameReadsBack) {
    std::mt19937 random(11);
    // At 12 bytes an element, the vertices take 1,440,000 bytes and the faces 1,200,000.
    const MeshFrame frame = RandomFrame(random, 120000, 100000);
    const GmsFrame view = ViewOf(frame);
    TempFolder folder;
    const std::string path = (folder.Path() / "large.gms").string();
    WriteGmsFile(path, {&view, 1});

    TGLMultyMesh mesh;
    mesh.LoadFromFile(path);
    ASSERT_EQ(mesh.FrameCount(), 1);
    const TGLMesh& loaded = Frame(mesh, 0);
    ASSERT_EQ(loaded.VertexCount, 120000);
    ASSERT_EQ(loaded.FaceCount, 100000);
    EXPECT_TRUE(SameBytes(loaded.Vertices, frame.Vertices));
    EXPECT_TRUE(SameBytes(loaded.Faces, frame.Faces));
    EXPECT_TRUE(SameBytes(loaded.FaceNormals, frame.FaceNormals));
    EXPECT_TRUE(SameBytes(loaded.VertexNormals, frame.VertexNormals));
}

TEST(GmsWriter, RefusesFramesThatWouldNotReadBack) {
    const std::vector<TVertex> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<TVertex> one{{0, 0, 1}};
    const std::vector<TFace> inside{{0, 1, 2}};
    // Three vertices allow corners 0 to 2, so 3 is the first index out of range.
    const std::vector<TFace> outside{{0, 1, 3}};
    const std::vector<TVertex> infinite{{}, {0, std::numeric_limits<float>::infinity(), 0}, {}};
    struct Case {
        GmsFrame frame;
        std::string says; // after "PATH: frame 1: "
    };
    // Each case breaks one rule and keeps the others, so the message can be tied to its cause.
    // Messages count faces and vertices from 1 but frames from 0: the infinity at index 1 is
    // reported as vertex 2.
    const Case cases[] = {
        {{three, inside, {}, three}, "normal arrays that do not match its counts"},
        {{three, inside, one, one}, "normal arrays that do not match its counts"},
        {{three, outside, one, three}, "a corner outside its vertices, face 1"},
        {{infinite, inside, one, three}, "a value that is not a finite number, vertex 2"},
        {{three, inside, one, infinite}, "a value that is not a finite number, vertex normal 2"},
    };
    TempFolder folder;
    const std::string path = (folder.Path() / "refused.gms").string();
    for (const Case& c : cases) {
        // The second frame is the one at fault.
        const GmsFrame frames[] = {{three, inside, one, three}, c.frame};
        try {
            WriteGmsFile(path, frames);
            ADD_FAILURE() << c.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), path + ": frame 1: " + c.says);
        }
    }
    // All cases share this path, and each began with a valid frame 0, so even that frame must
    // leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GmsWriter, AnUnwritablePathFails) {
    TempFolder folder;
    // The frame list is empty, so no frame can be refused and the missing folder is the only cause
    // of failure.
    EXPECT_THROW(WriteGmsFile((folder.Path() / "no" / "such.gms").string(), {}), EInOutError);
}

} // namespace
