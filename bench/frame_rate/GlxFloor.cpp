// The floor of the viewer's frame rate: the scene's five objects drawn with exactly the
// GL calls and state of the viewer's frame pass (through the mesh library's own Draw,
// one glBegin/glEnd per triangle), into a plain Xlib window of the viewer's client
// size with a GLX context, swapped as fast as the machine allows. No toolkit, no event
// handling, no panel texts: no program that shows this scene can draw it faster here.
//
//   glx_floor SECONDS      (run in the scene folder; prints "frames seconds")

#include "Mesh.h"

#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// The viewer's client area: its window of 1058 x 799 less the menu bar.
constexpr int kWidth = 1058;
constexpr int kHeight = 780;

struct Object {
    const char* file;
    float x, y, z;
    float turnAboutZ;
    bool prop;
};

// The start-up scene, in the frame pass's order.
const Object kObjects[] = {
    {"3/1.gms", 0.0f, 0.0f, 0.0f, 180.0f, false},
    {"tree/bereza.gms", 2.0f, 0.0f, 0.0f, 90.0f, false},
    {"tree/dub.gms", 2.0f, 0.0f, -7.0f, 90.0f, false},
    {"tree/elka.gms", -2.0f, 0.0f, -7.0f, 90.0f, false},
    {"12.gms", 0.0f, 1.3f, 0.0f, 180.0f, true},
};

struct GlxWindow {
    Display* display = nullptr;
    ::Window window = 0;
    GLXContext context = nullptr;
};

GlxWindow OpenWindow() {
    GlxWindow w;
    w.display = XOpenDisplay(nullptr);
    if (!w.display) throw std::runtime_error("no X display");
    int attributes[] = {GLX_RGBA,       GLX_DOUBLEBUFFER, GLX_RED_SIZE,   8, GLX_GREEN_SIZE, 8,
                        GLX_BLUE_SIZE,  8,                GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* visual = glXChooseVisual(w.display, DefaultScreen(w.display), attributes);
    if (!visual) throw std::runtime_error("no GLX visual");
    const ::Window root = RootWindow(w.display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(w.display, root, visual->visual, AllocNone);
    set.event_mask = StructureNotifyMask;
    w.window = XCreateWindow(w.display, root, 0, 0, kWidth, kHeight, 0, visual->depth,
                             InputOutput, visual->visual, CWColormap | CWEventMask, &set);
    XMapWindow(w.display, w.window);
    for (XEvent event; XNextEvent(w.display, &event), event.type != MapNotify;) {
    }
    w.context = glXCreateContext(w.display, visual, nullptr, True);
    XFree(visual);
    glXMakeCurrent(w.display, w.window, w.context);
    return w;
}

// The viewer's creation step and its first resize.
void SetUpLikeTheViewer() {
    glClearColor(1.0f, 0.5f, 0.5f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glColor3f(0.4f, 0.6f, 0.6f);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<double>(kWidth) / kHeight, 3.0, 13.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
}

void DrawFrame(TGLMultyMesh* const (&meshes)[5]) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 5; ++i) {
        const Object& object = kObjects[i];
        if (object.prop) meshes[i]->Animate = !meshes[i]->Animate;
        glPushMatrix();
        glTranslatef(object.x, object.y, object.z);
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(object.turnAboutZ, 0.0f, 0.0f, 1.0f);
        if (object.prop) glScalef(0.5f, 1.0f, 0.2f);
        meshes[i]->Draw();
        glPopMatrix();
    }
}

} // namespace

int main(int argc, char** argv) try {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    TGLMultyMesh* meshes[5];
    for (int i = 0; i < 5; ++i) {
        meshes[i] = new TGLMultyMesh;
        meshes[i]->LoadFromFile(kObjects[i].file);
        meshes[i]->AutoScale = true;
        meshes[i]->Smooth = false;
    }
    const GlxWindow w = OpenWindow();
    SetUpLikeTheViewer();

    // The first frame is counted from, as the viewer's counter does.
    using Clock = std::chrono::steady_clock;
    DrawFrame(meshes);
    glXSwapBuffers(w.display, w.window);
    const Clock::time_point first = Clock::now();
    long frames = 0;
    double elapsed = 0.0;
    while (elapsed < seconds) {
        DrawFrame(meshes);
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
