#include "Offscreen.h"

#include "AddressSpace.h"

#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error(std::string("offscreen OpenGL: ") + what + " (EGL error " + code +
                             ")");
}

EGLDisplay SurfacelessDisplay() {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
        throw std::runtime_error("offscreen OpenGL: EGL has no surfaceless platform "
                                 "(EGL_MESA_platform_surfaceless)");
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) Fail("no eglGetPlatformDisplayEXT");
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// The surfaceless display is one for the whole process, and eglTerminate ends it for every
// context on it: contexts on several threads (a video's drawers) share one initialisation,
// and the last to go terminates it.
std::mutex displayMutex;
int displayUsers = 0;

EGLDisplay InitializedDisplay() {
    const std::lock_guard lock(displayMutex);
    FitRendererToAddressSpace(); // may set the environment, which other threads read
    const EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        Fail("no surfaceless display");
    ++displayUsers;
    return display;
}

void ReleaseDisplay(EGLDisplay display) {
    const std::lock_guard lock(displayMutex);
    if (--displayUsers == 0) eglTerminate(display);
}

// Contexts kept for the next of their size (KeepForReuse), current on no thread. Each
// holds its user of the display, which so stays initialised.
struct KeptContext {
    int Width, Height;
    EGLDisplay Display;
    EGLSurface Surface;
    EGLContext Context;
};
std::mutex keptMutex;
std::vector<KeptContext> kept;
bool keeping = false;
// More than a video's drawers need at once; any more go when they end.
constexpr std::size_t kMostKept = 32;

// A new context's state, kept on its attribute stacks to be put back when it is reused.
void SaveNewState() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

// The current context back in the state SaveNewState saved, saved again. A drawing that
// ended by an exception half-way may have left more pushed: that goes too, down to the
// state saved, so that no file's drawing reaches the next file's.
void RestoreNewState() {
    const auto depth = [](GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    };
    for (GLint n = depth(GL_CLIENT_ATTRIB_STACK_DEPTH); n > 0; --n)
        glPopClientAttrib();
    for (GLint n = depth(GL_ATTRIB_STACK_DEPTH); n > 0; --n)
        glPopAttrib();
    for (const auto& [mode, stack] : {std::pair{GL_TEXTURE, GL_TEXTURE_STACK_DEPTH},
                                      {GL_PROJECTION, GL_PROJECTION_STACK_DEPTH},
                                      {GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH}}) {
        glMatrixMode(mode);
        for (GLint n = depth(stack); n > 1; --n)
            glPopMatrix();
        glLoadIdentity();
    }
    SaveNewState();
}

} // namespace

void OffscreenContext::KeepForReuse() {
    const std::lock_guard lock(keptMutex);
    keeping = true;
}

bool OffscreenContext::TakeKept() {
    const std::lock_guard lock(keptMutex);
    for (auto k = kept.begin(); k != kept.end(); ++k) {
        if (k->Width != width_ || k->Height != height_) continue;
        if (!eglMakeCurrent(k->Display, k->Surface, k->Surface, k->Context)) return false;
        display_ = k->Display;
        surface_ = k->Surface;
        context_ = k->Context;
        reusable_ = true;
        kept.erase(k);
        return true;
    }
    return false;
}

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    if (keeping && TakeKept()) return;
    display_ = InitializedDisplay();
    if (!eglBindAPI(EGL_OPENGL_API)) Fail("no desktop OpenGL");

    // RGBA with alpha for transparent pictures, and the depth buffer the viewer draws with.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(display_, configAttributes, &config, 1, &configs) || configs < 1)
        Fail("no RGBA pbuffer configuration with a depth buffer");

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display_, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) Fail("no pbuffer of that size");

    // No version asked for: EGL then gives a legacy context, immediate mode included.
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
    if (context_ == EGL_NO_CONTEXT) Fail("no context");
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) Fail("context not current");
    if (keeping) {
        SaveNewState();
        reusable_ = true;
    }
}

OffscreenContext::~OffscreenContext() {
    if (reusable_ && eglGetCurrentContext() == context_) {
        const std::lock_guard lock(keptMutex);
        if (kept.size() < kMostKept) {
            RestoreNewState();
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            kept.push_back({width_, height_, display_, surface_, context_});
            return;
        }
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    if (display_ != EGL_NO_DISPLAY) ReleaseDisplay(display_);
}

void OffscreenContext::ReadPixelsBottomUp(std::uint8_t* rgba) const {
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::vector<std::uint8_t> OffscreenContext::ReadPixels() const {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    ReadPixelsBottomUp(bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
    return topDown;
}
