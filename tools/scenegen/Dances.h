#pragma once
// The figure's dances and its still pose.

#include "Skeleton.h"

#include <span>

struct Dance {
    const char* file;       // path in the scene folder
    int frames;             // one loop
    Pose (*pose)(double t); // t from 0 to 1 over the loop
};

// The eleven dances: four for the dance keys, seven for the dance commands.
std::span<const Dance> Dances();

// The pose of the one-frame file: a greeting.
Pose StillPose();
