#pragma once
// A FrameDrawer in a process of its own, for a video's frames drawn side by side. Mesa's
// software renderer rasterises the scenes of all the contexts of one process one after
// another, through one rasteriser (its screen's): four contexts of one process draw the
// dance's frames only 1.5 times as fast as one, while each process has a rasteriser of its
// own. The process is forked with the animation already read and set up; it draws the frames
// asked into pictures shared with this one, in the order asked, and ends when this side goes.

#include "Render.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <sys/types.h>

class DrawingProcess {
public:
    // Forks the process, with `slots` pictures of the options' size shared with it; its
    // renderer draws on the drawing thread alone, one of several processes side by side (its
    // own threads cost more than they give at a video's sizes). Fork while this process runs
    // no other thread: the child runs only the forking one.
    DrawingProcess(TGLMultyMesh& animation, const RenderOptions& options, int slots);
    // Ends the process and waits for it.
    ~DrawingProcess();
    DrawingProcess(const DrawingProcess&) = delete;
    DrawingProcess& operator=(const DrawingProcess&) = delete;

    // Asks for `frame` into picture `slot`; returns at once.
    void Ask(int frame, int slot);
    // Waits for the next picture asked, in the order asked, and returns it (Width x Height
    // RGBA pixels, the bottom row first). Throws std::runtime_error with the process's own
    // message when it could not draw, or when it ended.
    const std::uint8_t* Next();

private:
    [[noreturn]] void Serve(TGLMultyMesh& animation, const RenderOptions& options);

    std::size_t pictureBytes_, slots_;
    std::uint8_t* shared_ = nullptr; // the slots' pictures, one after another
    std::deque<int> asked_;          // the slot of each picture asked and not yet answered
    int socket_ = -1;                // this end of the pair between the two
    pid_t child_ = -1;
};
