#pragma once
// An imported animation made to stand as our figures do: on the floor in the middle, and
// of one size through all its frames.

#include "MeshFrame.h"

#include <vector>

// Moves every frame alike: the box over all the frames centred in X and Y, its lowest
// point at Z = 0.
void PlaceOnFloor(std::vector<MeshFrame>& frames);

// The viewer scales each frame by its own largest coordinate (the reader's Extent, taken
// over every vertex, a face's or not). A copy of the vertex that holds the animation's
// largest coordinate, used by no face, is added to every frame, so each frame has that
// largest coordinate and a figure that crouches does not grow.
void KeepSizeSteady(std::vector<MeshFrame>& frames);

// Both, the last frame of the import made: placed on the floor unless `keepPlace`, then
// kept steady.
void StandFrames(std::vector<MeshFrame>& frames, bool keepPlace);
