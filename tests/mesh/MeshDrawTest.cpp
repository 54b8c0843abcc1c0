// The GL call stream of drawing, frame stepping and auto-scale, through the recording GL.

#include "GlRecorder.h"
#include "MeshTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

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

// The coordinates are compared only for Normal and Vertex calls, so other kinds can be listed by
// kind alone.
struct Expected {
    GlCall::Kind kind;
    float x = 0, y = 0, z = 0;
};

// The size check comes first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, not the test that called it, so tests use it as their last step.
void ExpectCalls(const std::vector<Expected>& expected) {
    const std::vector<GlCall>& calls = RecordedGlCalls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        // The mode is checked here for every Begin, which is why Expected has no field for it.
        if (calls[i].kind == GlCall::Begin) {
            EXPECT_EQ(calls[i].mode, GLenum(GL_TRIANGLES));
        }
        if (calls[i].kind == GlCall::Normal || calls[i].kind == GlCall::Vertex) {
            EXPECT_EQ(calls[i].x, expected[i].x);
            EXPECT_EQ(calls[i].y, expected[i].y);
            EXPECT_EQ(calls[i].z, expected[i].z);
        }
    }
}

// The recorded calls outlive a single test, while mesh is constructed anew for each one. Tests
// that look at one particular Draw clear the record again just before it.
class MeshDraw : public ::testing::Test {
protected:
    void SetUp() override { RecordedGlCalls().clear(); }
    TGLMultyMesh mesh;
};

// Face corners in the file count from 1, so the second triangle, "3 2 4", sends the third, second
// and fourth vertices. Each triangle gets its own Begin and End, six calls in all with its single
// normal.
TEST_F(MeshDraw, FacetShadingSendsTheFaceNormalOnceThenTheCorners) {
    LoadText(mesh, kTwoTriangles);
    mesh.Draw();
    using K = GlCall::Kind;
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

// The normal goes out before its vertex, since GL applies the current normal to the vertices that
// follow. Shared vertices are sent again with the same normal in each triangle, making eight calls
// per triangle.
TEST_F(MeshDraw, SmoothShadingSendsEachCornersVertexNormal) {
    LoadText(mesh, kTwoTriangles);
    mesh.Smooth = true;
    mesh.Draw();
    using K = GlCall::Kind;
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

// Compares addresses rather than values: the pointers given to GL must lead into the frame's own
// arrays, not to copies of the elements.
TEST_F(MeshDraw, CallsHandOverTheStoredElements) {
    LoadText(mesh, kTwoTriangles);
    const TGLMesh& frame = Frame(mesh, 0);
    for (const bool smooth : {false, true}) {
        RecordedGlCalls().clear();
        mesh.Smooth = smooth;
        mesh.Draw();
        const std::vector<GlCall>& calls = RecordedGlCalls();
        // Second triangle, first corner: vertex 2 (0-based).
        const std::size_t corner = smooth ? 10 : 8;
        // A facet triangle takes 6 calls, so the second one has Begin at 6, its normal at 7 and
        // its first corner at 8. A smooth triangle takes 8, which puts the same three at 8, 9 and
        // 10.
        EXPECT_EQ(calls[corner].array, &frame.Vertices[2].x);
        // Smooth shading takes the normal by vertex index, here 2, and facet shading by triangle
        // index, here 1.
        const TVertex& normal = smooth ? frame.VertexNormals[2] : frame.FaceNormals[1];
        EXPECT_EQ(calls[corner - 1].array, &normal.x);
    }
}

// The corners a per-triangle stream sends, as (normal, position) pairs: the last normal
// given holds for every vertex after it.
using Corners = std::vector<std::pair<std::array<GLfloat, 3>, std::array<GLfloat, 3>>>;

// Replays GL's current-normal rule, so that facet and smooth streams both become one pair per
// corner. A facet triangle yields its one normal three times.
Corners CornersOfBeginEnd(const std::vector<GlCall>& calls) {
    Corners corners;
    std::array<GLfloat, 3> normal{};
    for (const GlCall& call : calls) {
        if (call.kind == GlCall::Normal) normal = {call.x, call.y, call.z};
        if (call.kind == GlCall::Vertex) corners.push_back({normal, {call.x, call.y, call.z}});
    }
    return corners;
}

// Joins the batches in call order, so the result does not depend on where they were cut. Normals
// are read by the index of the positions, so a recorded call needs at least as many of them.
Corners CornersOfArrays(const std::vector<GlCall>& calls) {
    Corners corners;
    for (const GlCall& call : calls)
        if (call.kind == GlCall::DrawArrays) {
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(call.mode, GLenum(GL_TRIANGLES));
            for (std::size_t i = 0; i < call.positions.size(); ++i)
                corners.push_back({call.normals[i], call.positions[i]});
        }
    return corners;
}

// Triangles 0 .. count-1, triangle i with corners (i, 0, 0), (i, 1, 0), (i, 0, 1).
std::string NumberedTriangles(int count) {
    // No vertices are shared, so the header asks for 3 * count of them. Every triangle has its own
    // x, so one that is dropped, repeated or moved between batches shows up in the comparison.
    std::string text = "New object\nnumverts numfaces\n" + std::to_string(3 * count) + " " +
                       std::to_string(count) + "\nvertices\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + " 0 0\n" + std::to_string(i) + " 1 0\n" + std::to_string(i) +
                " 0 1\n";
    text += "\n\n";
    // Face corners count from 1: triangle 0 is "1 2 3" and triangle 1 is "4 5 6". The text ends
    // after the faces and gives no normals.
    for (int i = 0; i < count; ++i)
        text += std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
                std::to_string(3 * i + 3) + "\n";
    return text;
}

// Offscreen pictures send the viewer's corners as arrays: the same corners, normals and
// order, in batches, the arrays switched off again after each, and a flush per batch.
TEST_F(MeshDraw, BatchedSendsTheCornersOfThePerTriangleStream) {
    struct Case {
        const char* name;
        std::string text;
        bool smooth;
        std::size_t batches;
    };
    // If all batches but the last are full, 40000 triangles in 3 batches mean a batch size from
    // 13334 to 19999. A change of the batch size outside that range has to change this count too.
    const Case cases[] = {{"facets", std::string(kTwoTriangles), false, 1},
                          {"smooth", std::string(kTwoTriangles), true, 1},
                          {"more than a batch", NumberedTriangles(40000), false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadText(mesh, c.text);
        mesh.Smooth = c.smooth;
        RecordedGlCalls().clear();
        mesh.Draw();
        // The per-triangle stream of the same mesh serves as the reference. It is reduced to
        // corners before the record is cleared for the second drawing.
        const Corners perTriangle = CornersOfBeginEnd(RecordedGlCalls());
        RecordedGlCalls().clear();
        mesh.Draw(MeshSubmission::Batched);
        const std::vector<GlCall>& calls = RecordedGlCalls();
        EXPECT_EQ(CornersOfArrays(calls), perTriangle);
        // The comparisons below add 0 or 1 per call. enabled is a balance, up for each array
        // switched on and down for each switched off, so it must end at zero.
        std::size_t draws = 0, flushes = 0, enabled = 0;
        for (const GlCall& call : calls) {
            EXPECT_TRUE(call.kind != GlCall::Begin && call.kind != GlCall::Vertex);
            draws += call.kind == GlCall::DrawArrays;
            flushes += call.kind == GlCall::Flush;
            enabled += call.kind == GlCall::EnableClientState;
            enabled -= call.kind == GlCall::DisableClientState;
        }
        EXPECT_EQ(draws, c.batches);
        EXPECT_EQ(flushes, c.batches);
        EXPECT_EQ(enabled, 0u);
    }
}

// A model's frame is lit on both faces, whichever way the caller asks it drawn, and the
// light model is one-sided again for what is drawn after it; a GMS file read into the
// same object afterwards is the viewer's stream again.
TEST_F(MeshDraw, AnImportedFrameGoesAsArraysLitOnBothFaces) {
    LoadText(mesh, kTwoTriangles);
    mesh.Draw();
    const Corners perTriangle = CornersOfBeginEnd(RecordedGlCalls());
    // The flag is set by hand on a mesh loaded from text, so the reference corners taken above
    // still apply.
    mesh.Imported = true;
    for (const MeshSubmission submission : {MeshSubmission::PerTriangle, MeshSubmission::Batched}) {
        RecordedGlCalls().clear();
        mesh.Draw(submission);
        const std::vector<GlCall>& calls = RecordedGlCalls();
        // front() and back() need a call to look at, and with fewer than two they would be the
        // same one.
        ASSERT_GE(calls.size(), 2u);
        // The two-sided switch must be the very first call and its reset the very last, so that
        // all the drawing lies between them.
        EXPECT_EQ(calls.front().kind, GlCall::LightModel);
        EXPECT_EQ(calls.front().mode, GLenum(GL_LIGHT_MODEL_TWO_SIDE));
        EXPECT_EQ(calls.front().value, GL_TRUE);
        EXPECT_EQ(calls.back().kind, GlCall::LightModel);
        EXPECT_EQ(calls.back().value, GL_FALSE);
        // Holds for both submissions: an imported frame goes out as arrays even when PerTriangle
        // is asked for.
        EXPECT_EQ(CornersOfArrays(calls), perTriangle);
    }

    LoadText(mesh, kTwoTriangles);
    EXPECT_FALSE(mesh.Imported);
    RecordedGlCalls().clear();
    mesh.Draw();
    // With Begin as the first call, no light-model call comes ahead of the triangles any more.
    EXPECT_EQ(RecordedGlCalls().front().kind, GlCall::Begin);
}

// Covers both ways to have no frames: an object that never loaded, and a file without a "New
// object" block, which loads without an error.
TEST_F(MeshDraw, NothingAtAllWithoutFrames) {
    TGLMultyMesh neverLoaded;
    TGLMultyMesh noBlock;
    LoadText(noBlock, "just text\n");
    ASSERT_EQ(noBlock.FrameCount(), 0);
    for (TGLMultyMesh* object : {&neverLoaded, &noBlock}) {
        // Both flags are on because each would otherwise leave a trace: stepping would move
        // CurrentFrame and scaling would set Scale and make a GL call.
        object->AutoScale = object->Animate = true;
        object->Draw();
        EXPECT_TRUE(RecordedGlCalls().empty());
        EXPECT_EQ(object->CurrentFrame, 0);
        EXPECT_EQ(object->Scale, 0.0f);
    }
}

// A negative face count still loads as a frame and draws nothing, just like zero. The record is
// not cleared between the draws because it has to stay empty throughout.
TEST_F(MeshDraw, AFrameWithoutTrianglesMakesNoCall) {
    for (const char* counts : {"3 0", "3 -4"}) {
        SCOPED_TRACE(counts);
        TGLMultyMesh object;
        LoadText(object, std::string("New object\nnumverts numfaces\n") + counts + "\n");
        ASSERT_EQ(object.FrameCount(), 1);
        object.Draw();
        object.Smooth = true;
        object.Draw();
        EXPECT_TRUE(RecordedGlCalls().empty());
    }
}

// Frames whose first vertex has x = 1, 2, ... count; the drawn frame shows in the stream.
std::string NumberedFrames(int count) {
    // Each frame is a single vertex with a triangle that uses it three times. Its x is also the
    // frame's largest coordinate, and the auto-scale test relies on that.
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "New object\nnumverts numfaces\n1 1\n\n" + std::to_string(i) +
                " 0 0\n\n\n1 1 1\n\n\n0 0 1\n\n\n0 0 1\n";
    return text;
}

// Reads the first vertex in the record, so the record must be cleared before the Draw in question.
// Frame numbers start at 1, which leaves 0 to mean that nothing was drawn.
int DrawnFrameNumber() {
    for (const GlCall& call : RecordedGlCalls())
        if (call.kind == GlCall::Vertex) return static_cast<int>(call.x);
    return 0;
}

// Draw shows the current frame first and steps afterwards. From 0, four draws show frames 0, 1, 2
// and 0, numbered 1, 2, 3 and 1, and leave CurrentFrame at 1.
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
    EXPECT_EQ(mesh.CurrentFrame, 1);
}

// The first Draw shows number 1 and steps on, so the pause holds number 2. Once Animate is back,
// the draws show 2, 3 and, after the wrap, 1.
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
    mesh.Animate = true;
    mesh.Draw();
    mesh.Draw();
    RecordedGlCalls().clear();
    mesh.Draw();
    EXPECT_EQ(DrawnFrameNumber(), 1);
}

// The step wraps within the same Draw, so CurrentFrame never rests at 1, an index this mesh does
// not have.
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
    // Seven draws from frame 0 leave CurrentFrame at 7, valid among ten frames but past the end of
    // the two loaded next.
    for (int i = 0; i < 7; ++i)
        mesh.Draw();
    ASSERT_EQ(mesh.CurrentFrame, 7);

    LoadText(mesh, NumberedFrames(2));
    EXPECT_EQ(mesh.FrameCount(), 2);
    EXPECT_EQ(mesh.CurrentFrame, 7); // the load leaves it; Draw brings it back
    RecordedGlCalls().clear();
    // Index 7 is brought back to 0 before drawing, so number 1 appears, and the usual step then
    // leaves 1.
    mesh.Draw();
    EXPECT_EQ(DrawnFrameNumber(), 1);
    EXPECT_EQ(mesh.CurrentFrame, 1);
}

TEST_F(MeshDraw, AutoScaleScalesByTheDrawnFramesExtent) {
    // Largest coordinates 1, 2, 3: Extents 1, 0.5, 1/3.
    LoadText(mesh, NumberedFrames(3));
    // Animate moves on one frame per Draw, so the three passes meet the three extents in order.
    mesh.Animate = mesh.AutoScale = true;
    for (const float extent : {1.0f, 0.5f, 1.0f / 3.0f}) {
        RecordedGlCalls().clear();
        mesh.Draw();
        // The scale has to come before the geometry, because GL applies it only to vertices sent
        // after it.
        const GlCall& first = RecordedGlCalls().front();
        ASSERT_EQ(first.kind, GlCall::Scale);
        EXPECT_EQ(first.x, extent);
        EXPECT_EQ(first.y, extent);
        EXPECT_EQ(first.z, extent);
        EXPECT_EQ(mesh.Scale, extent);
    }

    // The three animated draws have wrapped to frame 0, whose extent is 1. Scale staying at 1/3
    // therefore shows that it was not set again.
    mesh.AutoScale = false;
    RecordedGlCalls().clear();
    mesh.Draw();
    EXPECT_NE(RecordedGlCalls().front().kind, GlCall::Scale);
    EXPECT_EQ(mesh.Scale, 1.0f / 3.0f); // keeps the last auto-scaled value
}

// The extent is one over the largest signed coordinate, not the largest magnitude. Here that is 0,
// so the division gives infinity, where magnitudes would have given 1/2.
TEST_F(MeshDraw, AnInfiniteExtentIsScaledByAsItIs) {
    LoadText(mesh, "New object\nnumverts numfaces\n1 1\n\n-1 -2 0\n\n\n1 1 1\n");
    mesh.AutoScale = true;
    mesh.Draw();
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite factor is both sent to GL and stored in Scale, with no clamping and no skipped
    // call.
    EXPECT_EQ(RecordedGlCalls().front().x, inf);
    EXPECT_EQ(mesh.Scale, inf);
}

} // namespace
