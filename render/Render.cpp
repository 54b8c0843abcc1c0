#include "Render.h"

#include "Look.h"
#include "MeshFrame.h"
#include "Offscreen.h"

#include <GL/gl.h>
#include <stb/stb_easy_font.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Box {
    std::array<double, 3> low{std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity()};
    std::array<double, 3> high{-std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    bool empty() const { return !(low[0] <= high[0]); }
};

// The matrix of the turns the viewer gives its figure, as TurnObject makes them.
std::array<float, 16> FigureTurn() {
    std::array<float, 16> turn{};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    TurnObject(kSceneObjects[kFigureIndex].TurnAboutZ);
    glGetFloatv(GL_MODELVIEW_MATRIX, turn.data());
    glPopMatrix();
    return turn;
}

// The box of every frame as drawn: scaled by its Extent, then turned as the viewer turns
// its figure. A frame whose scale or coordinates are not finite draws nothing sensible and
// is left out.
Box DrawnBox(const TGLMultyMesh& animation) {
    const std::array<float, 16> m = FigureTurn(); // column by column
    Box box;
    for (const TGLMesh* frame : *animation.Meshes) {
        const double s = frame->Extent;
        if (!std::isfinite(s)) continue;
        // The vertices a short file does not hold are 0, and no face uses them.
        for (std::int32_t i = 0; i < frame->HeldVertices; ++i) {
            const TVertex& v = frame->Vertices[i];
            std::array<double, 3> p;
            for (int k = 0; k < 3; ++k)
                p[k] = (m[k] * v.x + m[4 + k] * v.y + m[8 + k] * v.z) * s;
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
            for (int k = 0; k < 3; ++k) {
                box.low[k] = std::min(box.low[k], p[k]);
                box.high[k] = std::max(box.high[k], p[k]);
            }
        }
    }
    return box;
}

Camera Framing(const Box& box, double aspect) {
    Camera camera;
    if (box.empty()) return camera;
    const double tanY = std::tan(kFieldOfView * kPi / 360.0);
    const double tanX = tanY * aspect;
    double radius = 0.0, distance = 0.0;
    for (int k = 0; k < 3; ++k)
        camera.Centre[k] = (box.low[k] + box.high[k]) / 2;
    for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ((corner >> k) & 1 ? box.high[k] : box.low[k]) - camera.Centre[k];
        distance = std::max({distance, p[2] + std::abs(p[0]) / tanX, p[2] + std::abs(p[1]) / tanY});
        radius = std::max(radius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    if (!(radius > 0.0)) radius = 1.0;
    camera.Distance = std::max(distance * 1.08, radius * 1e-3);
    camera.FarPlane = camera.Distance + 2 * radius;
    camera.NearPlane = std::max(camera.Distance - 2 * radius, camera.FarPlane * 1e-4);
    return camera;
}

// The viewer's look, with the clear colour asked for.
void SetLook(TGLMultyMesh& animation, const RenderOptions& options) {
    SetClearColour(options.Transparent);
    InitLook();
    SetUpAnimation(animation, options);
}

// The frame's number in the cell's top left corner, black, in stb's quad font at twice
// its size, drawn flat over the picture.
void DrawLabel(int number, int x, int y, int width, int height) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    char quads[16 * 1024]; // stb's 4 vertices of 16 bytes per quad, ample for a number
    const int count = stb_easy_font_print(0, 0, text, nullptr, quads, sizeof quads);

    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(4.0f, 4.0f, 0.0f);
    glScalef(2.0f, 2.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    for (int i = 0; i < count * 4; ++i)
        glVertex2fv(reinterpret_cast<const float*>(quads + i * 16));
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glColor3f(kDefaultColour.Red, kDefaultColour.Green, kDefaultColour.Blue);
}

} // namespace

std::vector<int> SheetFrames(int frameCount, int cells) {
    std::vector<int> frames;
    if (frameCount <= cells) {
        for (int f = 0; f < frameCount; ++f)
            frames.push_back(f);
        return frames;
    }
    for (int i = 0; i < cells; ++i)
        frames.push_back(cells == 1
                             ? 0
                             : static_cast<int>(std::lround(static_cast<double>(i) *
                                                            (frameCount - 1) / (cells - 1))));
    return frames;
}

void SetUpAnimation(TGLMultyMesh& animation, const RenderOptions& options) {
    // Written only when they change: the drawers of a video's frames share the animation
    // from threads of their own, and the caller has set it for them.
    if (animation.Smooth != options.Smooth) animation.Smooth = options.Smooth;
    if (!animation.AutoScale) animation.AutoScale = true;
}

void DrawFigureFrame(const TGLMultyMesh& animation, int frame, const Camera& camera,
                     const PixelArea& area, FigureDraw* imported) {
    SetUpView(area, static_cast<double>(area.Width) / area.Height, camera);
    DrawSceneObjectFrame(kFigureIndex, animation, frame, 0, MeshSubmission::Batched, imported);
}

std::unique_ptr<OffscreenContext> PrepareContext(const RenderOptions& options, bool imported) {
    auto context = std::make_unique<OffscreenContext>(options.Width, options.Height);
    SetClearColour(options.Transparent);
    InitLook();
    MeshFrame triangle;
    triangle.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.Faces = {{0, 1, 2}};
    triangle.FaceNormals = {{0, 0, 1}};
    triangle.VertexNormals.assign(3, {0, 0, 1});
    TGLMultyMesh warmUp;
    AssignFrames(warmUp, {triangle});
    warmUp.Imported = imported;
    FigureBuffers buffers(false);
    warmUp.Draw(MeshSubmission::Batched, &buffers);
    glFinish();
    return context;
}

Picture RenderAnimation(TGLMultyMesh& animation, const RenderOptions& options,
                        std::unique_ptr<OffscreenContext> context) {
    const int count = animation.FrameCount();
    const bool sheet = options.Columns > 0 && options.Rows > 0;
    if (!sheet && count > 0 && (options.Frame < 0 || options.Frame >= count))
        throw ENoSuchFrames("no frame " + std::to_string(options.Frame) +
                            "; the file holds frames 0 to " + std::to_string(count - 1));

    if (!context) context = PrepareContext(options, animation.Imported);
    if (!sheet) {
        FrameDrawer drawer(animation, options, std::move(context));
        return {options.Width, options.Height, drawer.Draw(options.Frame)};
    }

    FigureBuffers imported(false); // each frame of a sheet drawn once
    SetLook(animation, options);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (count > 0) {
        // Cells of one size from the top left; pixels left over stay background. Fewer
        // frames than cells take as many cells as there are frames, as large as fit.
        const int columns = std::min(options.Columns, count);
        const int rows = std::min(options.Rows, (count + columns - 1) / columns);
        const int cellWidth = options.Width / columns;
        const int cellHeight = options.Height / rows;
        const Camera camera =
            Framing(DrawnBox(animation), static_cast<double>(cellWidth) / cellHeight);
        const std::vector<int> frames = SheetFrames(count, columns * rows);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int column = static_cast<int>(i) % columns;
            const int row = static_cast<int>(i) / columns;
            const int x = column * cellWidth;
            const int y = options.Height - (row + 1) * cellHeight;
            DrawFigureFrame(animation, frames[i], camera, {x, y, cellWidth, cellHeight}, &imported);
            DrawLabel(frames[i], x, y, cellWidth, cellHeight);
        }
    }
    return {options.Width, options.Height, context->ReadPixels()};
}

FrameDrawer::FrameDrawer(TGLMultyMesh& animation, const RenderOptions& options)
    : FrameDrawer(animation, options, PrepareContext(options)) {}

FrameDrawer::FrameDrawer(TGLMultyMesh& animation, const RenderOptions& options,
                         std::unique_ptr<OffscreenContext> context)
    : animation_(animation), width_(options.Width), height_(options.Height),
      context_(std::move(context)) {
    SetLook(animation, options);
    if (animation.FrameCount() > 0)
        camera_ = Framing(DrawnBox(animation), static_cast<double>(width_) / height_);
}

void FrameDrawer::DrawAt(int frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (animation_.FrameCount() > 0)
        DrawFigureFrame(animation_, frame, camera_, {0, 0, width_, height_}, &imported_);
}

std::vector<std::uint8_t> FrameDrawer::Draw(int frame) {
    DrawAt(frame);
    return context_->ReadPixels();
}

void FrameDrawer::DrawBottomUp(int frame, std::uint8_t* rgba) {
    DrawAt(frame);
    context_->ReadPixelsBottomUp(rgba);
}
