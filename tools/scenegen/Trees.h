#pragma once
// The three trees, each one frame: Z up, the foot of the trunk at z = 0, and taller than
// wide, so that the viewer scales every tree by its height.

#include "Surface.h"

Surface Birch(); // slender, with a light, narrow, drooping crown
Surface Oak();   // a thick short trunk under a broad, lumpy, round crown
Surface Fir();   // stacked cones on a thin trunk
