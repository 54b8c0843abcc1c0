// The viewer's frame pass and an offscreen picture draw a mesh through the same functions
// (the look's view and object draw, the mesh's scale and corners): frames of the scene's
// figure drawn both ways in one context give the same pixels.

#include "Look.h"
#include "Mesh.h"
#include "Offscreen.h"
#include "Render.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Close enough that the auto-scaled figure and its floor fill much of the picture.
constexpr Camera kClose{{0.0, 0.0, 0.0}, 2.0, 0.5, 5.0};

struct Case {
    const char* file; // within the scene folder
    int frame;
    bool smooth;
    Camera camera;
    int leastFigurePixels;
};

TEST(SameDraw, ViewerFramePassAndPictureGiveTheSamePixels) {
    const char* figure = kSceneObjects[kFigureIndex].SceneFile;
    const Case cases[] = {{figure, 0, false, kViewerCamera, 500},
                          {figure, 0, false, kClose, 5000},
                          {figure, 0, true, kClose, 5000},
                          {"22/dance.gms", 30, false, kClose, 5000},
                          {"22/dance.gms", 30, true, kClose, 5000}};
    OffscreenContext context(kWidth, kHeight);
    SetClearColour();
    InitLook();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " frame " + std::to_string(c.frame) +
                     (c.smooth ? " smooth" : " facets"));
        TGLMultyMesh animation;
        animation.LoadFromFile(std::string(KORVELDWARF_SCENE_DIR) + "/" + c.file);
        ASSERT_GT(animation.FrameCount(), c.frame);
        animation.AutoScale = true;
        animation.Smooth = c.smooth;
        animation.CurrentFrame = c.frame;

        // The viewer: its view for the whole picture, its frame pass with the figure alone.
        SetUpView({0, 0, kWidth, kHeight}, static_cast<double>(kWidth) / kHeight, c.camera);
        PlacedObject objects[kSceneObjectCount] = {};
        objects[kFigureIndex] = {&animation, kSceneObjects[kFigureIndex].Start};
        DrawFramePass(objects, 0);
        const std::vector<std::uint8_t> viewer = context.ReadPixels();

        // A picture through the same camera.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawFigureFrame(animation, c.frame, c.camera, {0, 0, kWidth, kHeight});
        const std::vector<std::uint8_t> picture = context.ReadPixels();

        ASSERT_EQ(viewer.size(), picture.size());
        int differing = 0, figurePixels = 0;
        for (std::size_t i = 0; i < viewer.size(); i += 4) {
            differing += viewer[i] != picture[i] || viewer[i + 1] != picture[i + 1] ||
                         viewer[i + 2] != picture[i + 2];
            figurePixels += viewer[i] != 255; // anything but the pink background
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(figurePixels, c.leastFigurePixels); // the figure is in the picture
    }
}

} // namespace
