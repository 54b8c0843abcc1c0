/*
 * Keeps the state that key and menu handlers change and each paint reads, with parallel tables so
 * that one index finds an object's mesh, position and start entry. Creation sets the positions
 * before it loads the meshes, so a failed load still leaves every object placed. Loads go through
 * LoadMesh, which reports a failure and passes it on.
 */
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

ScenePosition DancerPos;
ScenePosition BirchPos;
ScenePosition OakPos;
ScenePosition FirPos;
ScenePosition PropPos;

std::int32_t ColourMode;
std::int32_t DancePoints;
std::int32_t ToolbarToggle;

float SpinAngle = 0.0f;
float SpinStep = 1.0f;
float SavedSpinStep = 1.0f;

// Addresses of the pointers, not the meshes: when a menu load replaces DancerMesh, the next paint
// finds the new one here.
TGLMultyMesh** const kSceneSlots[kSceneObjectCount] = {&DancerMesh, &BirchMesh, &OakMesh, &FirMesh,
                                                       &PropMesh};
ScenePosition* const kScenePositions[kSceneObjectCount] = {&DancerPos, &BirchPos, &OakPos, &FirPos,
                                                           &PropPos};

void InitScene() {
    ToolbarToggle = 0;
    DancePoints = 0;
    ColourMode = 0;
    for (int i = 0; i < kSceneObjectCount; ++i)
        *kScenePositions[i] = kSceneObjects[i].Start;
}

void LoadSceneObjects() {
    // The files stand where the program was first written, "D:\prog\opengl\Ch04\": the
    // scene folder here.
    for (int i = 0; i < kSceneObjectCount; ++i) {
        // Stored in its slot before the read, so that a throw from LoadMesh leaves the object
        // reachable.
        TGLMultyMesh* object = new TGLMultyMesh;
        *kSceneSlots[i] = object;
        LoadMesh(*object, SceneFolder() + "/" + kSceneObjects[i].SceneFile);
        object->AutoScale = true;
        object->Smooth = false;
    }
}

void LoadMesh(TGLMultyMesh& object, const std::string& path) {
    try {
        object.LoadFromFile(path);
    } catch (const std::exception& error) {
        // The text of bad_alloc's what() varies between libraries, so a fixed one stands in.
        const char* message =
            dynamic_cast<const std::bad_alloc*>(&error) ? "Out of memory" : error.what();
        ReportFailedLoad(path + ": " + message);
        throw;
    }
}

void ReportFailedLoad(const std::string& what) {
    // With an error code the lookup does not throw, which would replace the load error being
    // reported; on failure the folder prints empty.
    std::error_code noFolder;
    const std::string folder = std::filesystem::current_path(noFolder).string();
    std::fprintf(stderr, "korveldwarf: %s (current folder: %s)\n", what.c_str(), folder.c_str());
}

void AdvanceSpin() {
    SpinAngle = SpinAngle + SpinStep;
    // 359 + 1 gives 0; a step of -1 runs on below zero unwrapped.
    if (SpinAngle >= 360.0f) SpinAngle = 0.0f;
}
