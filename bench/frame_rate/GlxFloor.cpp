// The floor of the viewer's frame rate: the scene's five objects drawn by the viewer's own
// look and frame pass (through the mesh library's own Draw, one glBegin/glEnd per
// triangle), into a plain Xlib window of the viewer's client size with a GLX context,
// swapped as fast as the machine allows. No toolkit, no event handling, no panel texts:
// no program that shows this scene can draw it faster here.
//
//   glx_floor SECONDS WIDTH HEIGHT [FIGURE]   (run in the scene folder; prints "frames seconds")
//
// With FIGURE (a GMS file), its first frame stands in the figure's place, drawn the plainest
// buffered way: its corners with their faces' normals uploaded once into one buffer object
// and drawn with one glDrawArrays a frame, lit on both faces: the floor of an imported
// figure drawn from buffers, as the viewer draws a model of the same triangles.

#include "Look.h"
#include "Mesh.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

struct GlxWindow {
    Display* display = nullptr;
    ::Window window = 0;
    GLXContext context = nullptr;
};

GlxWindow OpenWindow(int width, int height) {
    GlxWindow w;
    w.display = XOpenDisplay(nullptr);
    if (!w.display) throw std::runtime_error("no X display");
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo* visual = glXChooseVisual(w.display, DefaultScreen(w.display), attributes);
    if (!visual) throw std::runtime_error("no GLX visual");
    const ::Window root = RootWindow(w.display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(w.display, root, visual->visual, AllocNone);
    set.event_mask = StructureNotifyMask;
    w.window = XCreateWindow(w.display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                             visual->visual, CWColormap | CWEventMask, &set);
    XMapWindow(w.display, w.window);
    for (XEvent event; XNextEvent(w.display, &event), event.type != MapNotify;) {
    }
    w.context = glXCreateContext(w.display, visual, nullptr, True);
    XFree(visual);
    glXMakeCurrent(w.display, w.window, w.context);
    return w;
}

// The viewer's creation step and its first resize.
void SetUpLikeTheViewer(int width, int height) {
    SetClearColour();
    InitLook();
    SetUpView(width, height, static_cast<double>(width) / height);
}

// A figure's first frame as one buffer of corners (normal, position), its corner count.
struct BufferedFigure {
    unsigned name = 0;
    GLsizei corners = 0;
    float extent = 1.0f;
};

BufferedFigure UploadFigure(const TGLMultyMesh& figure) {
    BufferedFigure b;
    if (figure.FrameCount() == 0) return b;
    const TGLMesh& m = *figure.Meshes->front();
    std::vector<TVertex> corners;
    for (std::int32_t i = 0; i < m.FaceCount; ++i)
        for (const std::int32_t c : {m.Faces[i].a, m.Faces[i].b, m.Faces[i].c}) {
            corners.push_back(m.FaceNormals[i]);
            corners.push_back(m.Vertices[c]);
        }
    glGenBuffers(1, &b.name);
    glBindBuffer(GL_ARRAY_BUFFER, b.name);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(TVertex)),
                 corners.data(), GL_STATIC_DRAW);
    b.corners = static_cast<GLsizei>(corners.size() / 2);
    b.extent = m.Extent;
    return b;
}

void DrawFigure(const BufferedFigure& b) {
    glPushMatrix();
    const auto& at = kSceneObjects[kFigureIndex].Start;
    glTranslatef(at.X, at.Y, at.Z);
    TurnObject(kSceneObjects[kFigureIndex].TurnAboutZ);
    glScalef(b.extent, b.extent, b.extent);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, b.name);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 2 * sizeof(TVertex), nullptr);
    glVertexPointer(3, GL_FLOAT, 2 * sizeof(TVertex),
                    reinterpret_cast<const void*>(sizeof(TVertex)));
    glDrawArrays(GL_TRIANGLES, 0, b.corners);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glPopMatrix();
}

} // namespace

int main(int argc, char** argv) try {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: glx_floor SECONDS WIDTH HEIGHT [FIGURE]\n"
            "  draws the viewer's start-up frame in a plain GLX window of WIDTH x HEIGHT\n"
            "  for SECONDS and prints its frame rate (frame_rate.sh runs it); with\n"
            "  FIGURE, a GMS file, its first frame from one buffer in the figure's place\n");
        return 0;
    }
    if (argc != 4 && argc != 5)
        throw std::runtime_error("usage: glx_floor SECONDS WIDTH HEIGHT [FIGURE]");
    const double seconds = std::atof(argv[1]);
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (width < 1 || height < 1) throw std::runtime_error("no such size");
    // The start-up scene where the viewer puts it, nothing animated but the prop.
    PlacedObject objects[kSceneObjectCount];
    for (int i = 0; i < kSceneObjectCount; ++i) {
        TGLMultyMesh* mesh = new TGLMultyMesh;
        mesh->LoadFromFile(kSceneObjects[i].SceneFile);
        mesh->AutoScale = true;
        mesh->Smooth = false;
        objects[i] = {mesh, kSceneObjects[i].Start};
    }
    TGLMultyMesh figure;
    if (argc == 5) {
        figure.LoadFromFile(argv[4]);
        objects[kFigureIndex].Mesh = nullptr;
    }
    const GlxWindow w = OpenWindow(width, height);
    SetUpLikeTheViewer(width, height);
    const BufferedFigure buffered = UploadFigure(figure);
    const auto drawFrame = [&] {
        DrawFramePass(objects, 0);
        if (buffered.name) DrawFigure(buffered);
    };

    // The first frame is counted from, as the viewer's counter does.
    using Clock = std::chrono::steady_clock;
    drawFrame();
    glXSwapBuffers(w.display, w.window);
    const Clock::time_point first = Clock::now();
    long frames = 0;
    double elapsed = 0.0;
    while (elapsed < seconds) {
        drawFrame();
        glXSwapBuffers(w.display, w.window);
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - first).count();
    }
    std::printf("%ld %.6f\n", frames, elapsed);
    glXMakeCurrent(w.display, None, nullptr);
    glXDestroyContext(w.display, w.context);
    XCloseDisplay(w.display);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "glx_floor: %s\n", error.what());
    return 1;
}
