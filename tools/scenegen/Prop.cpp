#include "Prop.h"

#include <cmath>

Surface Halo(int frame) {
    // The ring is a tall band: the scene flattens the prop to a fifth of its height.
    Surface s = Torus(1.0, 0.06, 0.22, 36, 8);

    const int points = 6;
    const double spin = 360.0 * frame / propFrames, thickness = 0.05;
    std::vector<Vec3> below, above;
    for (int j = 0; j < 2 * points; ++j) {
        double a = Radians(spin + 180.0 * j / points);
        double r = j % 2 == 0 ? 0.88 : 0.32;
        below.push_back({r * std::cos(a), r * std::sin(a), -thickness / 2});
        above.push_back({r * std::cos(a), r * std::sin(a), thickness / 2});
    }
    s.Append(PoleSurface({0, 0, -thickness / 2}, {below, above}, {0, 0, thickness / 2}));
    return s;
}
