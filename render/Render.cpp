#include "Render.h"

#include "Look.h"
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

// The box of every frame as drawn: scaled by its Extent, then turned as the viewer turns
// its figure, which takes (x, y, z) to (-x, z, y). A frame whose scale or coordinates are
// not finite draws nothing sensible and is left out.
Box DrawnBox(const TGLMultyMesh& animation) {
    Box box;
    for (const TGLMesh* frame : *animation.Meshes) {
        const double s = frame->Extent;
        if (!std::isfinite(s)) continue;
        // The vertices a short file does not hold are 0, and no face uses them.
        for (std::int32_t i = 0; i < frame->HeldVertices; ++i) {
            const TVertex& v = frame->Vertices[i];
            const std::array<double, 3> p{-v.x * s, v.z * s, v.y * s};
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
        camera.centre[k] = (box.low[k] + box.high[k]) / 2;
    for (int corner = 0; corner < 8; ++corner) {
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ((corner >> k) & 1 ? box.high[k] : box.low[k]) - camera.centre[k];
        distance = std::max({distance, p[2] + std::abs(p[0]) / tanX, p[2] + std::abs(p[1]) / tanY});
        radius = std::max(radius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    if (!(radius > 0.0)) radius = 1.0;
    camera.distance = std::max(distance * 1.08, radius * 1e-3);
    camera.farPlane = camera.distance + 2 * radius;
    camera.nearPlane = std::max(camera.distance - 2 * radius, camera.farPlane * 1e-4);
    return camera;
}

// Triangles of corners given as normal, position, normal, position ...
void DrawCorners(const std::vector<TVertex>& corners) {
    if (corners.empty()) return;
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 2 * sizeof(TVertex), &corners[0]);
    glVertexPointer(3, GL_FLOAT, 2 * sizeof(TVertex), &corners[1]);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// Triangles handed to GL at a time: a buffer of corners the processor's cache keeps, and a
// flush after each, so the driver's threads fill in the pixels of one batch while the next
// is set up and its memory is used again (a frame of 100,000 triangles drew in 25 ms with
// 30 MB of the driver's, 15 ms with a fifth of that).
constexpr std::int32_t kBatchTriangles = 16384;

// What TGLMultyMesh::Draw draws (the frame scaled by its Extent, each triangle with its
// face's normal, or its corners' when smooth), handed to GL as arrays: the same pixels,
// and a frame of 100,000 triangles draws in a fraction of the time of a glBegin each.
void DrawAsArray(const TGLMesh& mesh, bool smooth) {
    glScalef(mesh.Extent, mesh.Extent, mesh.Extent);
    std::vector<TVertex> corners; // normal, position; three per triangle
    corners.reserve(static_cast<std::size_t>(std::clamp(mesh.FaceCount, 0, kBatchTriangles)) * 6);
    for (std::int32_t first = 0; first < mesh.FaceCount; first += kBatchTriangles) {
        corners.clear();
        const std::int32_t end = std::min(mesh.FaceCount, first + kBatchTriangles);
        for (std::int32_t i = first; i < end; ++i) {
            const TFace& face = mesh.Faces[i];
            for (const std::int32_t corner : {face.a, face.b, face.c}) {
                corners.push_back(smooth ? mesh.VertexNormals[corner] : mesh.FaceNormals[i]);
                corners.push_back(mesh.Vertices[corner]);
            }
        }
        DrawCorners(corners);
        glFlush();
    }
}

// The viewer's look, with the clear colour asked for.
void SetLook(TGLMultyMesh& animation, const RenderOptions& options) {
    SetClearColour(options.Transparent);
    InitLook();
    animation.Smooth = options.Smooth;
}

// An imported frame is drawn from buffers, in its own colours where it has them.
void DrawFrame(TGLMultyMesh& animation, int frame, const Camera& camera, int x, int y, int width,
               int height, FigureBuffers& imported) {
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double top = camera.nearPlane * std::tan(kFieldOfView * kPi / 360.0);
    const double right = top * width / height;
    glFrustum(-right, right, -top, top, camera.nearPlane, camera.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-camera.centre[0], -camera.centre[1], -camera.centre[2] - camera.distance);
    TurnObject(kSceneObjects[kFigureIndex].TurnAboutZ);
    const TGLMesh& mesh = *(*animation.Meshes)[static_cast<std::size_t>(frame)];
    if (animation.Imported) {
        glScalef(mesh.Extent, mesh.Extent, mesh.Extent);
        imported.DrawFrame(animation, frame, animation.Smooth);
    } else {
        DrawAsArray(mesh, animation.Smooth);
    }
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

std::unique_ptr<OffscreenContext> PrepareContext(const RenderOptions& options) {
    auto context = std::make_unique<OffscreenContext>(options.Width, options.Height);
    SetClearColour(options.Transparent);
    InitLook();
    DrawCorners({{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    glFinish();
    return context;
}

Picture RenderAnimation(TGLMultyMesh& animation, const RenderOptions& options) {
    const int count = animation.FrameCount();
    const bool sheet = options.Columns > 0 && options.Rows > 0;
    if (!sheet && count > 0 && (options.Frame < 0 || options.Frame >= count))
        throw std::runtime_error("no frame " + std::to_string(options.Frame) +
                                 "; the file holds frames 0 to " + std::to_string(count - 1));

    if (!sheet) {
        FrameDrawer drawer(animation, options);
        return {options.Width, options.Height, drawer.Draw(options.Frame)};
    }

    OffscreenContext context(options.Width, options.Height);
    FigureBuffers imported;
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
            DrawFrame(animation, frames[i], camera, x, y, cellWidth, cellHeight, imported);
            DrawLabel(frames[i], x, y, cellWidth, cellHeight);
        }
    }
    return {options.Width, options.Height, context.ReadPixels()};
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
        DrawFrame(animation_, frame, camera_, 0, 0, width_, height_, imported_);
}

std::vector<std::uint8_t> FrameDrawer::Draw(int frame) {
    DrawAt(frame);
    return context_->ReadPixels();
}

void FrameDrawer::DrawBottomUp(int frame, std::uint8_t* rgba) {
    DrawAt(frame);
    context_->ReadPixelsBottomUp(rgba);
}
