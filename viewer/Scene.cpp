#include "Scene.h"

#include "DosPath.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

TGLMultyMesh* DancerMesh = nullptr;
TGLMultyMesh* BirchMesh = nullptr;
TGLMultyMesh* OakMesh = nullptr;
TGLMultyMesh* FirMesh = nullptr;
TGLMultyMesh* PropMesh = nullptr;

TPosition DancerPos;
TPosition BirchPos;
TPosition OakPos;
TPosition FirPos;
TPosition PropPos;

std::int32_t ColourMode;
std::int32_t DancePoints;
std::int32_t ToolbarToggle;

float SpinAngle = 0.0f;
float SpinStep = 1.0f;
float SavedSpinStep = 1.0f;

namespace {

struct SceneFile {
    TGLMultyMesh** slot;
    const char* path;
};

// The files stand where the program was first written; DOS paths map to the scene folder.
const SceneFile kSceneFiles[] = {
    {&DancerMesh, "D:\\prog\\opengl\\Ch04\\3\\1.gms"},
    {&BirchMesh, "D:\\prog\\opengl\\Ch04\\tree\\bereza.gms"},
    {&OakMesh, "D:\\prog\\opengl\\Ch04\\tree\\dub.gms"},
    {&FirMesh, "D:\\prog\\opengl\\Ch04\\tree\\elka.gms"},
    {&PropMesh, "D:\\prog\\opengl\\Ch04\\12.gms"},
};

} // namespace

void InitScene() {
    ToolbarToggle = 0;
    DancePoints = 0;
    ColourMode = 0;
    DancerPos = {0.0f, 0.0f, 0.0f};
    BirchPos = {2.0f, 0.0f, 0.0f};
    OakPos = {2.0f, 0.0f, -7.0f};
    FirPos = {-2.0f, 0.0f, -7.0f};
    PropPos = {0.0f, 1.3f, 0.0f};
}

void LoadSceneObjects() {
    for (const SceneFile& file : kSceneFiles) {
        TGLMultyMesh* object = new TGLMultyMesh;
        *file.slot = object;
        LoadMesh(*object, MapDosPath(file.path));
        object->AutoScale = true;
        object->Smooth = false;
    }
}

void LoadMesh(TGLMultyMesh& object, const std::string& path) {
    try {
        object.LoadFromFile(path);
    } catch (const std::exception& error) {
        const char* message = dynamic_cast<const std::bad_alloc*>(&error) ? "Out of memory" : error.what();
        std::error_code noFolder;
        const std::string folder = std::filesystem::current_path(noFolder).string();
        std::fprintf(stderr, "korveldwarf: %s: %s (current folder: %s)\n", path.c_str(), message,
                     folder.c_str());
        throw;
    }
}

void AdvanceSpin() {
    SpinAngle = SpinAngle + SpinStep;
    if (SpinAngle >= 360.0f) SpinAngle = 0.0f;
}
