/*
 * Runs an import with a progress callback that does nothing, and takes finished frames through a
 * GMS file on disk into the viewer's mesh.
 */
#include "Imported.h"

#include "GmsWriter.h"
#include "ModelImport.h"

std::vector<MeshFrame> ImportInPlace(std::vector<std::string> models, const std::string& animation,
                                     double fps) {
    ImportOptions options;
    options.Models = std::move(models);
    options.Animation = animation;
    options.Fps = fps;
    options.KeepPlace = true;
    return ImportModels(options, [](std::size_t, std::size_t) {});
}

void ReadBack(const std::vector<MeshFrame>& frames, const std::string& path,
              TGLMultyMesh& animation) {
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(path, views);
    // Loading goes by the path alone, so the file has to be written by now.
    animation.LoadFromFile(path);
}
