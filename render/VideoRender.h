#pragma once
// An animation drawn frame by frame offscreen, as `gms render --frame N` draws each, into a
// video: the frames drawn and converted on threads that each have a GL context of their
// own, taken in order and encoded on another, overlapping.

#include "Mesh.h"
#include "Render.h"
#include "VideoFormat.h"

#include <cstddef>
#include <string>
#include <vector>

struct VideoRenderOptions {
    RenderOptions Render;     // size, shading, background; Frame and the sheet unused
    VideoSettings Video;      // its size is Render's
    int First = 0, Last = -1; // the frames to take, both included; -1: to the last
    int Loops = 1;            // the frames taken, this many times over
    int SegmentFrames = 0;    // shorter segments than the format's keyframe distance, if above 0
};

using FrameProgress = void (*)(std::size_t done, std::size_t total);
using VideoNote = void (*)(const std::string& note);

// Writes the video to `path` whole or not at all; each change the format needed is told to
// `note` before the first frame. Throws ENoSuchFrames for frames the animation does not
// hold, std::runtime_error for what the encoder or the file refuse, EEnded on Ctrl+C, a
// hang-up, a termination or the limit on file size (EndingSignals).
void RenderVideo(TGLMultyMesh& animation, const VideoRenderOptions& options,
                 const VideoFormat& format, const std::string& path, FrameProgress progress,
                 VideoNote note);
