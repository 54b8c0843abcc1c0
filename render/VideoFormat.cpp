/*
 * Looks up a video format by a path's ending in one constant table, then adapts the asked settings
 * and the segment length to the entry found. The functions share nothing but that table and change
 * none of it, so the pointer VideoFormatFor returns stays good for the whole run and can be handed
 * to the other two.
 */
#include "VideoFormat.h"

#include "FileNames.h"

#include <algorithm>
#include <cstdio>

namespace {

// The order here is the order in which KnownVideoExtensions lists the extensions.
const VideoFormat kFormats[] = {
    {".mp4", "MP4", "mp4", "libx264", "H.264", "libavcodec59 and libx264-164", false, true, 23, 51,
     250, 3},
    {".mkv", "Matroska", "matroska", "libx264", "H.264", "libavcodec59 and libx264-164", false,
     true, 23, 51, 250, 3},
    {".webm", "WebM", "webm", "libvpx-vp9", "VP9", "libavcodec59 and libvpx7", true, false, 31, 63,
     128, 1},
    {".gif", "GIF", "gif", "gif", "GIF", "libavcodec59", true, false, -1, -1, 0, 0},
    {".apng", "APNG", "apng", "apng", "APNG", "libavcodec59", true, false, -1, -1, 0, 0},
};

// GIF delays are whole hundredths of a second, and players show a delay under two as ten.
constexpr double kGifFastest = 50.0;

} // namespace

const VideoFormat* VideoFormatFor(const std::string& path) {
    for (const VideoFormat& format : kFormats)
        if (NameEndsWith(path, format.Extension)) return &format;
    return nullptr;
}

std::string KnownVideoExtensions() {
    std::string list;
    for (const VideoFormat& format : kFormats)
        list += (list.empty() ? "" : ", ") + std::string(format.Extension);
    return list;
}

VideoSettings FitToFormat(const VideoFormat& format, VideoSettings asked,
                          std::vector<std::string>& notes) {
    // `asked` stays untouched so that the notes can give the old value beside the new.
    VideoSettings fit = asked;
    if (format.EvenSize) {
        // An odd size grows by one, so no pixel is cut: 801x600 becomes 802x600.
        fit.Width += fit.Width % 2;
        fit.Height += fit.Height % 2;
        if (fit.Width != asked.Width || fit.Height != asked.Height)
            notes.push_back(std::string(format.Codec) +
                            " takes even sizes only: " + std::to_string(fit.Width) + "x" +
                            std::to_string(fit.Height) + " instead of " +
                            std::to_string(asked.Width) + "x" + std::to_string(asked.Height));
    }
    if (std::string(format.Encoder) == "gif" && fit.Fps > kGifFastest) {
        fit.Fps = kGifFastest;
        char text[160];
        std::snprintf(text, sizeof text,
                      "GIF delays are whole hundredths of a second and players slow down those "
                      "under 2: %g frames per second instead of %g",
                      fit.Fps, asked.Fps);
        notes.push_back(text);
    }
    // GIF and APNG have -1 as their default too, so a negative quality stays negative for them.
    if (fit.Quality < 0) fit.Quality = format.DefaultQuality;
    return fit;
}

std::size_t SegmentFramesFor(const VideoFormat& format, std::size_t frames, int shorter) {
    // Tested first, so `shorter` cannot split a format that needs one encoder.
    if (format.KeyframeDistance == 0) return 0;
    const int length =
        shorter > 0 ? std::min(shorter, format.KeyframeDistance) : format.KeyframeDistance;
    // With a length of 250, 250 frames give 0 and 600 give 250, the last segment holding the
    // remaining 100.
    return frames > static_cast<std::size_t>(length) ? static_cast<std::size_t>(length) : 0;
}
