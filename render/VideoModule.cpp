/*
 * Loads the video encoder from a shared module in the running program's folder at the first
 * OpenVideo call, then passes each call to the function found there.
 */
#include "VideoEncoder.h"

#include <climits>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The module's place beside the program, as the build tree and an install both lay it out.
std::string ModulePath() {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) throw std::runtime_error("cannot find the program's own folder");
    std::string folder(self, static_cast<std::size_t>(length));
    // Keeps the slash: "/opt/app/gms" becomes "/opt/app/".
    folder.erase(folder.rfind('/') + 1);
    return folder + KORVELDWARF_VIDEO_MODULE;
}

using OpenFunction = decltype(&OpenFfmpegVideo);

OpenFunction LoadModule() {
    const std::string path = ModulePath();
    // RTLD_NOW makes unresolved functions fail here, not in mid-encoding.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("no video encoder: ") + dlerror());
    void* open = dlsym(module, "OpenFfmpegVideo");
    if (!open) throw std::runtime_error(std::string("no video encoder: ") + dlerror());
    return reinterpret_cast<OpenFunction>(open);
}

} // namespace

std::unique_ptr<VideoEncoder> OpenVideo(const VideoFormat& format, const VideoSettings& settings,
                                        const std::string& path, const std::string& shownAs) {
    // Initialised once, even with concurrent callers; if loading throws, the next call tries
    // again.
    static const OpenFunction open = LoadModule();
    return std::unique_ptr<VideoEncoder>(open(format, settings, path, shownAs));
}
