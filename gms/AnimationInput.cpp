#include "AnimationInput.h"

#include "InputFile.h"
#include "ModelFormats.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, double fps,
                   ImportProgress progress, const ImportLimits& limits, bool ownColours) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGmsInput(animation, path);
        return;
    }
    RequireInputFile(path, true); // a folder may be a Quake III player's
    ImportOptions options;
    options.Models = {path};
    options.Fps = fps;
    options.Limits = limits;
    options.Colours = ownColours;
    ImportAnimation(animation, options, progress);
}

int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth,
                const ImportLimits& limits, bool ownColours) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGmsInput(animation, path);
        return frame;
    }
    RequireInputFile(path, true);
    ImportOptions options;
    options.Models = {path};
    options.FirstFrame = static_cast<std::size_t>(frame);
    options.FrameLimit = 1;
    options.Facets = !smooth;
    options.Limits = limits;
    options.Colours = ownColours;
    ImportAnimation(animation, options, [](std::size_t, std::size_t) {});
    return 0;
}
