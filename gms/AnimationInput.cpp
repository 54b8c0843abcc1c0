#include "AnimationInput.h"

#include "Info.h"
#include "LoadGms.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportProgress progress) {
    if (IsGmsName(path)) {
        LoadGms(animation, path);
        return;
    }
    ImportOptions options;
    options.Models = {path};
    ImportAnimation(animation, options, progress);
}
