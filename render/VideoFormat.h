#pragma once
// The videos `gms render` writes, the container chosen by the file's extension: H.264
// (libx264, yuv420p, the index first) in MP4 and Matroska, VP9 in WebM, GIF with a palette
// made for each frame, APNG.

#include <cstddef>
#include <string>
#include <vector>

struct VideoFormat {
    const char* Extension; // ".mp4"
    const char* Name;      // "MP4", for messages
    const char* Muxer;     // FFmpeg's name of the container
    const char* Encoder;   // FFmpeg's name of the encoder
    const char* Codec;     // "H.264", for messages
    const char* Packages;  // the Debian packages that bring the encoder
    bool Alpha;            // carries a transparent background
    bool EvenSize;         // the encoder takes only even widths and heights
    int DefaultQuality;    // the encoder's constant-quality (CRF) default; -1 when none
    int WorstQuality;      // the largest CRF it takes
    // The most frames the encoder puts between keyframes by default (x264's keyint, libvpx
    // VP9's kf_max_dist): a long video is encoded in segments of this many frames side by
    // side, each starting on a keyframe where one would stand anyway. 0: one encoder.
    int KeyframeDistance;
    // The cores an encoder's own threads put to use well, for segments side by side: x264's
    // frame threads three at 800x600, libvpx VP9's row threads hardly more than one.
    int CoresPerEncoder;
};

// The format for the path's extension (any case), or null when there is none.
const VideoFormat* VideoFormatFor(const std::string& path);
// ".mp4, .mkv, .webm, .gif, .apng", for messages and help.
std::string KnownVideoExtensions();

struct VideoSettings {
    int Width = 800, Height = 600;
    double Fps = 60.0;
    bool Transparent = false;
    int Quality = -1;              // the CRF; -1 for the format's default
    int Threads = 0;               // the encoder's; 0 for as many as the machine has
    int Workers = 1;               // the threads that convert frames side by side
    std::size_t Frames = 0;        // the frames to come
    std::size_t SegmentFrames = 0; // of each segment encoded on its own; 0 for one encoder
};

// The settings `format` can carry nearest to those asked (even sizes for H.264, at most
// 50 frames per second for GIF), each change told in a line added to `notes`.
VideoSettings FitToFormat(const VideoFormat& format, VideoSettings asked,
                          std::vector<std::string>& notes);

// The frames of each segment a video of `frames` frames is encoded in: the format's
// KeyframeDistance, or `shorter` when that is above 0 (and less); 0 when the video is one
// segment (a format of one encoder, or no more frames than one segment holds).
std::size_t SegmentFramesFor(const VideoFormat& format, std::size_t frames, int shorter = 0);
