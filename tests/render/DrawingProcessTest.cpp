// A video's frames drawn in processes of their own: the very pixels this process draws, in
// the order asked.

#include "DrawingProcess.h"
#include "GmsWriter.h"
#include "Mesh.h"
#include "MeshFrame.h"
#include "Render.h"
#include "TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A square that moves to the right frame by frame.
struct MovingSquare {
    TempFolder folder;
    TGLMultyMesh mesh;
    MovingSquare() {
        std::vector<MeshFrame> frames(4);
        std::vector<GmsFrame> views;
        for (int k = 0; k < 4; ++k) {
            const float x = -1.0f + 0.5f * k;
            MeshFrame& f = frames[static_cast<std::size_t>(k)];
            f.Vertices = {{x - 1, 0, -1}, {x + 1, 0, -1}, {x + 1, 0, 1}, {x - 1, 0, 1}};
            f.Faces = {{0, 1, 2}, {0, 2, 3}};
            f.FaceNormals = {{0, 1, 0}, {0, 1, 0}};
            f.VertexNormals.assign(4, {0, 1, 0});
            views.push_back({f.Vertices, f.Faces, f.FaceNormals, f.VertexNormals});
        }
        const std::string path = (folder.Path() / "a.gms").string();
        WriteGmsFile(path, views);
        mesh.LoadFromFile(path);
    }
};

TEST(DrawingProcess, DrawsThePixelsOfThisProcessInTheOrderAsked) {
    MovingSquare a;
    RenderOptions options;
    options.Width = 96;
    options.Height = 64;
    SetUpAnimation(a.mesh, options);
    DrawingProcess process(a.mesh, options, 2);
    FrameDrawer here(a.mesh, options);
    const std::size_t bytes = 96 * 64 * 4;
    std::vector<std::uint8_t> expected(bytes);
    // Two pictures in flight, each slot used again once its picture is taken.
    const int frames[] = {3, 0, 2, 2, 1};
    process.Ask(frames[0], 0);
    for (std::size_t k = 0; k < std::size(frames); ++k) {
        SCOPED_TRACE(k);
        if (k + 1 < std::size(frames)) process.Ask(frames[k + 1], static_cast<int>((k + 1) % 2));
        const std::uint8_t* drawn = process.Next();
        here.DrawBottomUp(frames[k], expected.data());
        EXPECT_EQ(std::memcmp(drawn, expected.data(), bytes), 0) << "frame " << frames[k];
    }
}

} // namespace
