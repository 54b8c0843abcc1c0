#pragma once
// Faults of a scene's animations that assimp's validation refuses, or that our pose would
// play wrongly, and that can be mended without guessing: run on a scene as its loader left
// it, before validation, so a model whose maker's exporter was a tick off still imports.
// What no repair makes safe (unset pointers, counts that lie) is left for the validation
// to refuse.

#include <assimp/scene.h>

#include <string>
#include <vector>

// Mends the scene in place and returns one line for each kind of repair made, naming the
// animation ("keys past the end of animation \"walk\" (221 > 220 ticks): its end moved
// to the last key"); empty when the scene needed none.
std::vector<std::string> RepairScene(aiScene& scene);
