#pragma once
// The prop that floats over the figure: a halo, a ring in the xy plane with a
// six-pointed star spinning inside it.

#include "Surface.h"

inline constexpr int propFrames = 72;

// Frame k of the prop's loop. The ring stands still, so its outer edge is the largest
// coordinate of every frame; the star makes one full turn over the loop.
Surface Halo(int frame);
