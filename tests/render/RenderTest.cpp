// Offscreen pictures: the object's lit colour where it projects, the viewer's pink
// elsewhere, the frame asked for, and a sheet of frames with their numbers.

#include "Render.h"
#include "GmsWriter.h"
#include "Mesh.h"
#include "MeshFrame.h"
#include "Offscreen.h"
#include "TempFolder.h"

#include <GL/gl.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using Rgba = std::array<int, 4>;

Rgba PixelAt(const Picture& p, double fx, double fy) {
    const int x = static_cast<int>(fx * (p.Width - 1)), y = static_cast<int>(fy * (p.Height - 1));
    const std::uint8_t* at = p.Rgba.data() + (static_cast<std::size_t>(y) * p.Width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

// The viewer's colour (0.4, 0.6, 0.6) lit head-on: 0.2 of ambient light plus full diffuse.
constexpr Rgba kLitObject = {122, 184, 184, 255};
constexpr Rgba kPink = {255, 128, 128, 255};

void ExpectColour(const Rgba& actual, const Rgba& expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 2) << "channel " << i;
}

// A 2 x 2 square in the file's XZ plane, facing +Y (the way a GMS figure faces), centred
// at x = `x`; the viewer's turns show it head-on.
MeshFrame Square(float x) {
    MeshFrame f;
    f.Vertices = {{x - 1, 0, -1}, {x + 1, 0, -1}, {x + 1, 0, 1}, {x - 1, 0, 1}};
    f.Faces = {{0, 1, 2}, {0, 2, 3}};
    f.FaceNormals = {{0, 1, 0}, {0, 1, 0}};
    f.VertexNormals.assign(4, {0, 1, 0});
    return f;
}

struct Animation {
    TempFolder folder;
    TGLMultyMesh mesh;
    explicit Animation(const std::vector<MeshFrame>& frames) {
        std::vector<GmsFrame> views;
        for (const MeshFrame& f : frames)
            views.push_back({f.Vertices, f.Faces, f.FaceNormals, f.VertexNormals});
        const std::string path = (folder.Path() / "a.gms").string();
        WriteGmsFile(path, views);
        mesh.LoadFromFile(path);
    }
};

TEST(Render, ObjectColourWhereItProjectsAndPinkElsewhere) {
    Animation a({Square(0)});
    RenderOptions options;
    options.Width = 160;
    options.Height = 120;
    const Picture p = RenderAnimation(a.mesh, options);
    ASSERT_EQ(p.Rgba.size(), 160u * 120u * 4u);
    ExpectColour(PixelAt(p, 0.5, 0.5), kLitObject);
    ExpectColour(PixelAt(p, 0.5, 0.1), kLitObject); // framed: the square fills the height
    ExpectColour(PixelAt(p, 0.02, 0.5), kPink);     // and leaves the sides of a wide picture
    ExpectColour(PixelAt(p, 0.98, 0.02), kPink);

    options.Transparent = true;
    const Picture clear = RenderAnimation(a.mesh, options);
    EXPECT_EQ(PixelAt(clear, 0.02, 0.5)[3], 0);
    ExpectColour(PixelAt(clear, 0.5, 0.5), kLitObject);
}

// A picture twice as wide as high: room for two squares side by side.
RenderOptions Wide() {
    RenderOptions options;
    options.Width = 200;
    options.Height = 100;
    return options;
}

// Frame 0 lies at -x and frame 1 at +x; the viewer's turn about Z puts -x on the right.
TEST(Render, FrameAskedForIsDrawnInTheFramingOfAllFrames) {
    Animation a({Square(-2), Square(2)});
    RenderOptions options = Wide();
    const Picture first = RenderAnimation(a.mesh, options);
    ExpectColour(PixelAt(first, 0.85, 0.5), kLitObject);
    ExpectColour(PixelAt(first, 0.15, 0.5), kPink);
    options.Frame = 1;
    const Picture second = RenderAnimation(a.mesh, options);
    // Auto-scale: frame 1's largest coordinate is 3, so it is drawn at a third of its size,
    // from x = 1/3 to 1: the left sixth of the box, which reaches from -1 to 3.
    ExpectColour(PixelAt(second, 0.85, 0.5), kPink);
    ExpectColour(PixelAt(second, 0.1, 0.5), kLitObject);
    ExpectColour(PixelAt(second, 0.3, 0.5), kPink);
    options.Frame = 2;
    EXPECT_THROW(RenderAnimation(a.mesh, options), std::runtime_error);
}

// A frame of more triangles than GL is handed at a time: each triangle drawn, in the
// frame's order. Its first square, on the right, is covered later by the same square facing
// away, which the depth test must refuse as it comes second; a square on the left comes
// last of all, after tens of thousands of triangles of no area.
TEST(Render, LargeFrameDrawsEveryTriangleInItsOrder) {
    MeshFrame f = Square(-2);
    MeshFrame away = Square(-2);
    away.FaceNormals.assign(2, {0, -1, 0});
    const MeshFrame left = Square(2);
    f.Faces.resize(2 + 60000, {0, 0, 0});
    f.FaceNormals.resize(f.Faces.size(), {0, 1, 0});
    for (const MeshFrame* square : {static_cast<const MeshFrame*>(&away), &left}) {
        const auto first = static_cast<std::int32_t>(f.Vertices.size());
        f.Vertices.insert(f.Vertices.end(), square->Vertices.begin(), square->Vertices.end());
        for (std::size_t i = 0; i < square->Faces.size(); ++i) {
            const TFace& face = square->Faces[i];
            f.Faces.push_back({first + face.a, first + face.b, first + face.c});
            f.FaceNormals.push_back(square->FaceNormals[i]);
        }
    }
    f.VertexNormals.assign(f.Vertices.size(), {0, 1, 0});
    Animation a({f});
    const Picture p = RenderAnimation(a.mesh, Wide());
    ExpectColour(PixelAt(p, 0.85, 0.5), kLitObject);
    ExpectColour(PixelAt(p, 0.15, 0.5), kLitObject);
}

// A square facing away from the camera, its normals agreeing with its winding (Square's
// corners run counter-clockwise about -Y), so it shows its back face. A GMS file's back
// face gets the ambient light alone, as in the viewer; a model's is lit as its front.
TEST(Render, AModelsBackFaceIsLitAsItsFront) {
    MeshFrame away = Square(0);
    away.FaceNormals.assign(2, {0, -1, 0});
    away.VertexNormals.assign(4, {0, -1, 0});
    RenderOptions options;
    options.Width = options.Height = 64;
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "facets");
        options.Smooth = smooth;
        Animation gms({away});
        const Rgba unlit = PixelAt(RenderAnimation(gms.mesh, options), 0.5, 0.5);
        EXPECT_LT(unlit[1], kLitObject[1] / 2);

        TGLMultyMesh model;
        AssignFrames(model, {away});
        model.Imported = true;
        ExpectColour(PixelAt(RenderAnimation(model, options), 0.5, 0.5), kLitObject);
    }
}

TEST(Render, SheetShowsEvenlySpacedFramesWithTheirNumbers) {
    EXPECT_EQ(SheetFrames(72, 4), (std::vector<int>{0, 24, 47, 71}));
    EXPECT_EQ(SheetFrames(3, 4), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SheetFrames(5, 1), (std::vector<int>{0}));

    Animation a({Square(-2), Square(2)});
    RenderOptions options;
    options.Width = 400;
    options.Height = 100;
    options.Columns = 2;
    options.Rows = 1;
    const Picture p = RenderAnimation(a.mesh, options);
    ExpectColour(PixelAt(p, 0.85 / 2, 0.5), kLitObject);      // frame 0 in the left cell
    ExpectColour(PixelAt(p, 0.5 + 0.1 / 2, 0.5), kLitObject); // frame 1 in the right one
    ExpectColour(PixelAt(p, 0.5 + 0.85 / 2, 0.5), kPink);
    // Each cell's number in black at its top left.
    for (const int left : {0, 200}) {
        int black = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = left; x < left + 20; ++x)
                black += p.Rgba[(static_cast<std::size_t>(y) * 400 + x) * 4] == 0;
        EXPECT_GT(black, 10) << "cell at " << left;
    }
}

// Fewer frames than cells: as many cells as frames, filling the picture.
TEST(Render, SheetOfFewFramesUsesAsManyCells) {
    Animation one({Square(0)});
    RenderOptions options;
    options.Width = 160;
    options.Height = 120;
    options.Columns = 4;
    options.Rows = 4;
    const Picture single = RenderAnimation(one.mesh, options);
    ExpectColour(PixelAt(single, 0.5, 0.5), kLitObject); // one cell, the whole picture
    ExpectColour(PixelAt(single, 0.5, 0.9), kLitObject);

    Animation two({Square(-2), Square(2)});
    options.Width = 400;
    options.Height = 100;
    const Picture pair = RenderAnimation(two.mesh, options); // two cells side by side
    ExpectColour(PixelAt(pair, 0.85 / 2, 0.5), kLitObject);
    ExpectColour(PixelAt(pair, 0.5 + 0.1 / 2, 0.5), kLitObject);
    ExpectColour(PixelAt(pair, 0.5 + 0.85 / 2, 0.5), kPink);
}

TEST(Render, FileWithoutFramesIsAllBackground) {
    TempFolder folder;
    TGLMultyMesh empty;
    empty.LoadFromFile(folder.Write("empty.gms", "no blocks here\n"));
    RenderOptions options;
    options.Width = 32;
    options.Height = 32;
    const Picture p = RenderAnimation(empty, options);
    ExpectColour(PixelAt(p, 0.5, 0.5), kPink);
}

// A context kept for the next file (a batch's worker), taken again after a drawing that
// left its stacks pushed, as one that ended by an exception half-way does; what the next
// sees, on standard error.
void ReuseAKeptContext() {
    OffscreenContext::KeepForReuse();
    EGLContext first = EGL_NO_CONTEXT;
    {
        OffscreenContext drawn(16, 16);
        first = eglGetCurrentContext();
        glClearColor(1, 0, 0, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(1, 2, 3);
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    }
    const OffscreenContext next(16, 16);
    GLint mode = 0, depth = 0, pack = 0;
    GLfloat clear[4] = {}, matrix[16] = {};
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    std::fprintf(stderr, "reused %d, modelview %d, depth %d, x %g, red %g, pack %d\n",
                 eglGetCurrentContext() == first, mode == GL_MODELVIEW, depth, matrix[12], clear[0],
                 pack);
    std::exit(0);
}

// A kept context comes back as a new one is, whatever the drawing before left pushed. In a
// process of its own: keeping lasts for the rest of the process.
TEST(Render, AKeptContextComesBackAsANewOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReuseAKeptContext(), ::testing::ExitedWithCode(0),
                "reused 1, modelview 1, depth 1, x 0, red 0, pack 4\n");
}

} // namespace
