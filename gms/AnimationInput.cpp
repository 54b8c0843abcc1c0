/*
 * Fills an animation by one of two routes chosen by KindOfFile: the GMS reader, or an import with
 * the path as its single model, once RequireInputFile has let the path through.
 */
#include "AnimationInput.h"

#include "InputFile.h"
#include "ModelFormats.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportOptions import,
                   ImportProgress progress) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGmsInput(animation, path);
        return;
    }
    RequireInputFile(path, true); // a folder may be a Quake III player's
    import.Models = {path};
    ImportAnimation(animation, import, progress);
}

int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth,
                ImportOptions import) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGmsInput(animation, path);
        // GMS frames are all loaded, so the caller's index still applies; the import below holds
        // one frame, at 0.
        return frame;
    }
    RequireInputFile(path, true);
    import.Models = {path};
    import.FirstFrame = static_cast<std::size_t>(frame);
    import.FrameLimit = 1;
    import.Facets = !smooth;
    ImportAnimation(animation, import, [](std::size_t, std::size_t) {});
    return 0;
}
