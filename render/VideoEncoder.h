#pragma once
// The encoder of a video, with FFmpeg's libraries. It lives in a module of its own, loaded
// the first time a video is written, so that the other commands (a file manager's
// thumbnails above all) start without loading FFmpeg's hundred and more libraries.

#include "VideoFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // The bytes of a frame converted for the encoder.
    virtual std::size_t ConvertedBytes() const = 0;
    // Width x Height RGBA pixels, the bottom row first, converted into `converted`
    // (ConvertedBytes() of them). Threads may convert side by side, each with a `worker` of
    // its own, 0 to the settings' Workers - 1.
    virtual void Convert(const std::uint8_t* rgba, std::uint8_t* converted, int worker) const = 0;
    // True when the encoder is to see every frame once before the frames are added: a GIF
    // looks for one palette that serves them all. Survey each frame, in order, then Add each.
    virtual bool SurveysFrames() const = 0;
    virtual void Survey(const std::uint8_t* converted) = 0;
    // The frames of each segment the video is encoded in: segment s holds the frames from
    // s x SegmentFrames() on, each segment its own encoder starting on a keyframe, and the
    // segments' packets are joined into one stream in order. 0: the video is one segment.
    virtual std::size_t SegmentFrames() const = 0;
    // The next frame of `segment`, as Convert made it. Threads may add to different segments
    // side by side; each segment takes its frames from one thread at a time, in order.
    virtual void Add(std::size_t segment, const std::uint8_t* converted) = 0;
    // The segment's last frame is added: what its encoder holds back is written.
    virtual void EndSegment(std::size_t segment) = 0;
    // Writes the container's end, every segment ended, and closes the file.
    virtual void Finish() = 0;
};

// Opens `path` for the video; messages name the file `shownAs` (the one the user asked
// for, when `path` is a temporary beside it). Throws std::runtime_error naming the reason:
// no encoder module, or the installed FFmpeg lacks the encoder (with the Debian packages
// that bring it).
std::unique_ptr<VideoEncoder> OpenVideo(const VideoFormat& format, const VideoSettings& settings,
                                        const std::string& path, const std::string& shownAs);

// The module's one entry point, named so for dlsym.
extern "C" VideoEncoder* OpenFfmpegVideo(const VideoFormat& format, const VideoSettings& settings,
                                         const std::string& path, const std::string& shownAs);
