#pragma once
// The scene of the main window: five objects, where they stand, and the state the
// keys and menu commands change between frames. One scene for the program.

#include "Look.h"
#include "Mesh.h"

#include <cstdint>
#include <string>

// The objects, empty until the creation step loads them; nothing frees them.
extern TGLMultyMesh* DancerMesh;
extern TGLMultyMesh* BirchMesh;
extern TGLMultyMesh* OakMesh;
extern TGLMultyMesh* FirMesh;
extern TGLMultyMesh* PropMesh;

extern ScenePosition DancerPos;
extern ScenePosition BirchPos;
extern ScenePosition OakPos;
extern ScenePosition FirPos;
extern ScenePosition PropPos;

// The slots and positions above in the order of the look's table.
extern TGLMultyMesh** const kSceneSlots[kSceneObjectCount];
extern ScenePosition* const kScenePositions[kSceneObjectCount];

extern std::int32_t ColourMode;    // 1: every object but the prop gets a colour of its own
extern std::int32_t DancePoints;   // the dance keys' points
extern std::int32_t ToolbarToggle; // state of the toolbar command

// Advanced after every frame, wrapped to 0 at 360 (only upwards). These three have
// their start values from program load on: the creation step leaves them alone.
extern float SpinAngle;
extern float SpinStep;
extern float SavedSpinStep;

// First step of the main window's creation: the start values of the state above.
void InitScene();

// Last step of the creation: the five objects from their files, in order. A file that
// fails stops the loading there; its object keeps the frames read before the failure
// and the slots after it stay empty.
void LoadSceneObjects();

// LoadFromFile; a file that fails is also named on standard error with the current
// folder, which the error box does not show, so that a user who started the program
// elsewhere sees why a relative path was not found. The error goes on to the box.
void LoadMesh(TGLMultyMesh& object, const std::string& path);

// That line on standard error for a failed load: "korveldwarf: WHAT (current folder: F)".
void ReportFailedLoad(const std::string& what);

// SpinAngle + SpinStep, rounded to a Single; 360 or more becomes 0.
void AdvanceSpin();
