#include "AnimationInput.h"

#include "LoadGms.h"
#include "ModelFormats.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportOptions import,
                   ImportProgress progress) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGms(animation, path);
        return;
    }
    import.Models = {path};
    ImportAnimation(animation, import, progress);
}

int LoadFrameOf(TGLMultyMesh& animation, const std::string& path, int frame, bool smooth,
                ImportOptions import) {
    if (KindOfFile(path) == FileKind::Gms) {
        LoadGms(animation, path);
        return frame;
    }
    import.Models = {path};
    import.FirstFrame = static_cast<std::size_t>(frame);
    import.FrameLimit = 1;
    import.Facets = !smooth;
    ImportAnimation(animation, import, [](std::size_t, std::size_t) {});
    return 0;
}
