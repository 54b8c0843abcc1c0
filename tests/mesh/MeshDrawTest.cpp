// The GL call stream of drawing, frame stepping and auto-scale, through the recording GL.

#include "GlRecorder.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Two triangles sharing the vertices 2 and 3; every normal is different, so each call
// shows which normal went out.
constexpr std::string_view kTwoTriangles = "New object\n"
                                           "numverts numfaces\n"
                                           "4 2\n"
                                           "vertices\n"
                                           "1 0 0\n"
                                           "0 2 0\n"
                                           "0 0 3\n"
                                           "4 4 4\n"
                                           "\n\n"
                                           "1 2 3\n"
                                           "3 2 4\n"
                                           "\n\n"
                                           "0.5 0 0\n"
                                           "0 0.5 0\n"
                                           "\n\n"
                                           "10 0 0\n"
                                           "0 20 0\n"
                                           "0 0 30\n"
                                           "40 40 40\n";

// Only Kind counts for Begin, End and Scale; the coordinates are compared for Normal and Vertex
// alone, so {K::Begin} may leave them at zero.
struct Expected {
    GlCall::Kind kind;
    float x = 0, y = 0, z = 0;
};

// The size check comes first and returns on a mismatch, so the loop never indexes past the shorter
// list. ASSERT_EQ leaves only this helper, not the test that called it.
void ExpectCalls(const std::vector<Expected>& expected) {
    const std::vector<GlCall>& calls = RecordedGlCalls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        // The mode is checked here for each Begin, since Expected has no field for it.
        if (calls[i].kind == GlCall::Begin) {
            EXPECT_EQ(calls[i].mode, GLenum(GL_TRIANGLES));
        }
        // Floats are compared exactly, so a normal must go out as the file gave it: 10 0 0 stays
        // 10 0 0 and is not brought to unit length.
        if (calls[i].kind == GlCall::Normal || calls[i].kind == GlCall::Vertex) {
            EXPECT_EQ(calls[i].x, expected[i].x);
            EXPECT_EQ(calls[i].y, expected[i].y);
            EXPECT_EQ(calls[i].z, expected[i].z);
        }
    }
}

class MeshDraw : public ::testing::Test {
protected:
    // The recorded calls outlive a test, so each one starts by emptying them.
    void SetUp() override { RecordedGlCalls().clear(); }
    TGLMultyMesh mesh;
};

TEST_F(MeshDraw, FacetShadingSendsTheFaceNormalOnceThenTheCorners) {
    LoadText(mesh, kTwoTriangles);
    mesh.Draw();
    using K = GlCall::Kind;
    // Each triangle has its own Begin and End. The file counts vertices from 1, so its second face
    // "3 2 4" goes out as (0,0,3), (0,2,0), (4,4,4), in the face's order.
    ExpectCalls({{K::Begin},
                 {K::Normal, 0.5f, 0, 0},
                 {K::Vertex, 1, 0, 0},
                 {K::Vertex, 0, 2, 0},
                 {K::Vertex, 0, 0, 3},
                 {K::End},
                 {K::Begin},
                 {K::Normal, 0, 0.5f, 0},
                 {K::Vertex, 0, 0, 3},
                 {K::Vertex, 0, 2, 0},
                 {K::Vertex, 4, 4, 4},
                 {K::End}});
}

TEST_F(MeshDraw, SmoothShadingSendsEachCornersVertexNormal) {
    LoadText(mesh, kTwoTriangles);
    mesh.Smooth = true;
    mesh.Draw();
    using K = GlCall::Kind;
    // Normals belong to vertices here, not to corners: vertices 2 and 3 send the same normal in
    // both triangles. Each normal has to come before its vertex, because GL gives a vertex the
    // normal current at that moment.
    ExpectCalls({{K::Begin},
                 {K::Normal, 10, 0, 0},
                 {K::Vertex, 1, 0, 0},
                 {K::Normal, 0, 20, 0},
                 {K::Vertex, 0, 2, 0},
                 {K::Normal, 0, 0, 30},
                 {K::Vertex, 0, 0, 3},
                 {K::End},
                 {K::Begin},
                 {K::Normal, 0, 0, 30},
                 {K::Vertex, 0, 0, 3},
                 {K::Normal, 0, 20, 0},
                 {K::Vertex, 0, 2, 0},
                 {K::Normal, 40, 40, 40},
                 {K::Vertex, 4, 4, 4},
                 {K::End}});
}

TEST_F(MeshDraw, CallsHandOverTheStoredElements) {
    LoadText(mesh, kTwoTriangles);
    const TGLMesh& frame = Frame(mesh, 0);
    for (const bool smooth : {false, true}) {
        RecordedGlCalls().clear();
        mesh.Smooth = smooth;
        mesh.Draw();
        // A facet triangle takes 6 calls (Begin, Normal, three Vertex, End), so the second one's
        // first Vertex is call 6 + 2 = 8. A smooth one takes 8, with a Normal before each Vertex,
        // which gives 8 + 2 = 10. The Normal is the call just before in both cases.
        const std::vector<GlCall>& calls = RecordedGlCalls();
        // Second triangle, first corner: vertex 2 (0-based).
        const std::size_t corner = smooth ? 10 : 8;
        // Addresses are compared, not values: a draw that passed GL a copy of the vertex would
        // send the right numbers and still fail here.
        EXPECT_EQ(calls[corner].array, &frame.Vertices[2].x);
        const TVertex& normal = smooth ? frame.VertexNormals[2] : frame.FaceNormals[1];
        EXPECT_EQ(calls[corner - 1].array, &normal.x);
    }
}

// Both ways of having no frames are covered: an object that never loaded, and a load that found no
// "New object" block and still did not throw.
TEST_F(MeshDraw, NothingAtAllWithoutFrames) {
    TGLMultyMesh neverLoaded;
    TGLMultyMesh noBlock;
    LoadText(noBlock, "just text\n");
    ASSERT_EQ(noBlock.FrameCount(), 0);
    for (TGLMultyMesh* object : {&neverLoaded, &noBlock}) {
        // With both switches on, a Draw that stepped or scaled before looking for frames would
        // show up in CurrentFrame or Scale.
        object->AutoScale = object->Animate = true;
        object->Draw();
        EXPECT_TRUE(RecordedGlCalls().empty());
        EXPECT_EQ(object->CurrentFrame, 0);
        EXPECT_EQ(object->Scale, 0.0f);
    }
}

TEST_F(MeshDraw, AFrameWithoutTrianglesMakesNoCall) {
    for (const char* counts : {"3 0", "3 -4"}) {
        SCOPED_TRACE(counts);
        TGLMultyMesh object;
        LoadText(object, std::string("New object\nnumverts numfaces\n") + counts + "\n");
        // The frame does exist, so the silence below comes from its lack of triangles and not from
        // an empty mesh. A negative face count loads like zero.
        ASSERT_EQ(object.FrameCount(), 1);
        object.Draw();
        object.Smooth = true;
        object.Draw();
        EXPECT_TRUE(RecordedGlCalls().empty());
    }
}

// Frames whose first vertex has x = 1, 2, ... count; the drawn frame shows in the stream.
std::string NumberedFrames(int count) {
    // Each frame has a single vertex and one face naming it three times, followed by a face normal
    // and a vertex normal.
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "New object\nnumverts numfaces\n1 1\n\n" + std::to_string(i) +
                " 0 0\n\n\n1 1 1\n\n\n0 0 1\n\n\n0 0 1\n";
    return text;
}

// Returns the x of the first recorded Vertex, or 0 if none was drawn, which no numbered frame can
// give. Clear the recorder before the draw in question, or an earlier frame is found.
int DrawnFrameNumber() {
    for (const GlCall& call : RecordedGlCalls())
        if (call.kind == GlCall::Vertex) return static_cast<int>(call.x);
    return 0;
}

TEST_F(MeshDraw, AnimateStepsThroughTheFramesAndWraps) {
    LoadText(mesh, NumberedFrames(3));
    mesh.Animate = true;
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) {
        RecordedGlCalls().clear();
        mesh.Draw();
        drawn.push_back(DrawnFrameNumber());
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 1}));
    // Draw steps after drawing, so CurrentFrame names the next frame: the fourth draw showed index
    // 0 and left 1.
    EXPECT_EQ(mesh.CurrentFrame, 1);
}

// The one animated draw shows frame number 1 and moves on to index 1, so the still draws all show
// number 2.
TEST_F(MeshDraw, WithoutAnimateTheFrameStaysAndAnimateContinuesFromIt) {
    LoadText(mesh, NumberedFrames(3));
    mesh.Animate = true;
    mesh.Draw();
    mesh.Animate = false;
    for (int i = 0; i < 3; ++i) {
        RecordedGlCalls().clear();
        mesh.Draw();
        EXPECT_EQ(DrawnFrameNumber(), 2);
    }
    // Animation resumes at the held frame: these three draws show 2, 3 and, after the wrap, 1.
    // Only the last is recorded on its own.
    mesh.Animate = true;
    mesh.Draw();
    mesh.Draw();
    RecordedGlCalls().clear();
    mesh.Draw();
    EXPECT_EQ(DrawnFrameNumber(), 1);
}

TEST_F(MeshDraw, OneAnimatedFrameIsAlwaysFrameZero) {
    LoadText(mesh, NumberedFrames(1));
    mesh.Animate = true;
    for (int i = 0; i < 3; ++i) {
        mesh.Draw();
        EXPECT_EQ(mesh.CurrentFrame, 0);
    }
}

TEST_F(MeshDraw, ReloadWithFewerFramesDrawsFrameZeroNext) {
    LoadText(mesh, NumberedFrames(10));
    mesh.Animate = true;
    for (int i = 0; i < 7; ++i)
        mesh.Draw();
    ASSERT_EQ(mesh.CurrentFrame, 7);

    // Index 7 is now past the end of two frames, so Draw has to correct it before using it. It
    // goes to 0 and is not taken modulo the count: 7 % 2 = 1 would have drawn number 2.
    LoadText(mesh, NumberedFrames(2));
    EXPECT_EQ(mesh.FrameCount(), 2);
    EXPECT_EQ(mesh.CurrentFrame, 7); // the load leaves it; Draw brings it back
    RecordedGlCalls().clear();
    mesh.Draw();
    EXPECT_EQ(DrawnFrameNumber(), 1);
    EXPECT_EQ(mesh.CurrentFrame, 1);
}

TEST_F(MeshDraw, AutoScaleScalesByTheDrawnFramesExtent) {
    // Largest coordinates 1, 2, 3: Extents 1, 0.5, 1/3.
    LoadText(mesh, NumberedFrames(3));
    mesh.Animate = mesh.AutoScale = true;
    // Each pass draws the next frame, so the scale must come from the frame being drawn and not
    // from the first or the following one. The Scale call has to lead the stream to act on the
    // vertices after it.
    for (const float extent : {1.0f, 0.5f, 1.0f / 3.0f}) {
        RecordedGlCalls().clear();
        mesh.Draw();
        const GlCall& first = RecordedGlCalls().front();
        ASSERT_EQ(first.kind, GlCall::Scale);
        EXPECT_EQ(first.x, extent);
        EXPECT_EQ(first.y, extent);
        EXPECT_EQ(first.z, extent);
        EXPECT_EQ(mesh.Scale, extent);
    }

    // After three draws the next frame is index 0 again, whose extent is 1. A Scale still being
    // updated would therefore read 1, not 1/3.
    mesh.AutoScale = false;
    RecordedGlCalls().clear();
    mesh.Draw();
    EXPECT_NE(RecordedGlCalls().front().kind, GlCall::Scale);
    EXPECT_EQ(mesh.Scale, 1.0f / 3.0f); // keeps the last auto-scaled value
}

TEST_F(MeshDraw, AnInfiniteExtentIsScaledByAsItIs) {
    // The largest coordinate is 0, so the extent is 1/0, infinity. Negative coordinates do not
    // count by their size: -2 taken as 2 would have given 0.5.
    LoadText(mesh, "New object\nnumverts numfaces\n1 1\n\n-1 -2 0\n\n\n1 1 1\n");
    mesh.AutoScale = true;
    mesh.Draw();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(RecordedGlCalls().front().x, inf);
    EXPECT_EQ(mesh.Scale, inf);
}

} // namespace
