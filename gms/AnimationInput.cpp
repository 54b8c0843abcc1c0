#include "AnimationInput.h"

#include "Info.h"
#include "LoadGms.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, double fps,
                   ImportProgress progress) {
    if (IsGmsName(path)) {
        LoadGms(animation, path);
        return;
    }
    ImportOptions options;
    options.Models = {path};
    options.Fps = fps;
    ImportAnimation(animation, options, progress);
}

int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth) {
    if (IsGmsName(path)) {
        LoadGms(animation, path);
        return frame;
    }
    ImportOptions options;
    options.Models = {path};
    options.FirstFrame = static_cast<std::size_t>(frame);
    options.FrameLimit = 1;
    options.Facets = !smooth;
    ImportAnimation(animation, options, [](std::size_t, std::size_t) {});
    return 0;
}
