#pragma once
// A GL context with no display: EGL on Mesa's surfaceless platform, drawing into a
// pbuffer of a fixed size. The context is a legacy (compatibility) one, so the mesh
// library's immediate-mode drawing runs in it unchanged. Made current on construction.

#include <EGL/egl.h>

#include <cstdint>
#include <vector>

class OffscreenContext {
public:
    // Throws std::runtime_error when EGL has no surfaceless display or context to give, or
    // the limit on address space leaves too little room to draw (AddressSpace.h).
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // From now on a context's end keeps it, in the GL state of a new one, for the next
    // context of its size that this process makes: a process that draws file after file
    // (a batch's worker) then pays once for the context and for the shaders llvmpipe
    // compiles for the look, not once per file.
    static void KeepForReuse();

    // The picture drawn so far, RGBA, the top row first.
    std::vector<std::uint8_t> ReadPixels() const;
    // The same into `rgba` (width x height x 4 bytes), the bottom row first as GL keeps it.
    void ReadPixelsBottomUp(std::uint8_t* rgba) const;

private:
    bool TakeKept();

    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool reusable_ = false; // made or taken while contexts are kept, its first state saved
};
