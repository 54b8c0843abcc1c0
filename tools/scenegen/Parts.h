#pragma once
// The figure's body parts and the dance floor under it.

#include "Skeleton.h"
#include "Surface.h"

// Radius of the dance floor. Its rim is the largest coordinate of every figure frame, so
// the viewer's auto-scale gives every frame of every dance the same size.
inline constexpr double floorRadius = 2.1;

// The figure in a pose: sixteen closed parts, from the head to the feet, with its
// lowest point lifted to the pose's hop height.
Surface Figure(const Pose& pose);

// The dance floor: a low disc with its top at z = 0.
Surface DanceFloor();
