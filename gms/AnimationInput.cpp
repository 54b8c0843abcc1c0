#include "AnimationInput.h"

#include "LoadGms.h"
#include "Info.h"
#include "MeshFrame.h"

void LoadAnimation(TGLMultyMesh& animation, const std::string& path, ImportProgress progress,
                   bool ownColours) {
    if (IsGmsName(path)) {
        LoadGms(animation, path);
        return;
    }
    ImportOptions options;
    options.Models = {path};
    options.Colours = ownColours;
    AssignFrames(animation, ImportModels(options, progress));
}
