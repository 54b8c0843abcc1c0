#include "AnimationInput.h"

#include "LoadGms.h"
#include "ModelFormats.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, double fps,
                   ImportProgress progress, const ImportLimits& limits, bool ownColours) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGms(animation, path);
        return;
    }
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
        LoadGms(animation, path);
        return frame;
    }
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
