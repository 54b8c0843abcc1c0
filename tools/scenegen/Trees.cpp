#include "Trees.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double goldenAngle = 137.5;

Vec3 Around(double degrees, double radius, double z) {
    return {radius * std::cos(Radians(degrees)), radius * std::sin(Radians(degrees)), z};
}

// A trunk from the ground up to `top`: a flat foot, tapering sections, a round tip.
Surface Trunk(std::initializer_list<Section> sections, Vec3 top) {
    return Loft({0, 0, 0}, sections, top, 8);
}

// A branch as a thin limb from one point to another.
void AddBranch(Surface& tree, Vec3 from, Vec3 to, double r0, double r1) {
    tree.Append(Capsule(Length(to - from), r0, r1, 6), Towards(from, to));
}

// A sphere with gentle bumps; `seed` makes each lump of a crown different but the same
// on every build.
Surface Lump(double radius, int seed) {
    Surface s = Ellipsoid({radius, radius, radius}, 10, 6);
    for (Vec3& p : s.points) {
        double a = std::atan2(p.y, p.x), h = p.z / radius;
        double bump =
            1 + 0.09 * std::sin(3 * a + seed) * std::cos(2.5 * h * std::numbers::pi + seed);
        p = p * bump;
    }
    return s;
}

// A cone of branches: a wavy hanging edge, a hollow underside, and a point at the top.
Surface Tier(double base, double radius, double height) {
    const int n = 16;
    std::vector<Vec3> edge, inner, middle;
    for (int j = 0; j < n; ++j) {
        double a = 360.0 * j / n;
        double tip = j % 2 == 0 ? 1.0 : 0.82;
        edge.push_back(Around(a, radius * tip, base));
        inner.push_back(Around(a, radius * tip * 0.92, base + 0.025));
        middle.push_back(Around(a, radius * 0.5, base + height * 0.45));
    }
    return PoleSurface({0, 0, base + 0.05}, {edge, inner, middle}, {0, 0, base + height});
}

} // namespace

Surface Birch() {
    // A thin white trunk with a slight bend, carrying slim clumps of twigs that hang from
    // short branches, higher ones closer in.
    Surface s = Trunk({{{0, 0, 0}, 0.022, 0.022},
                       {{0.006, 0, 0.2}, 0.017, 0.017},
                       {{0.012, 0, 0.45}, 0.013, 0.013},
                       {{0.008, 0, 0.7}, 0.009, 0.009},
                       {{0, 0, 0.88}, 0.005, 0.005}},
                      {0, 0, 0.93});
    const int clumps = 15;
    for (int k = 0; k < clumps; ++k) {
        double u = double(k) / (clumps - 1);
        double height = 0.8 - 0.42 * u + 0.03 * std::sin(k * 2.0);
        double reach = 0.04 + 0.07 * u;
        Vec3 top = Around(goldenAngle * k, reach, height + 0.05);
        Vec3 bottom = Around(goldenAngle * k, reach + 0.025, height - 0.2 - 0.06 * u);
        Vec3 middle = Lerp(top, bottom, 0.5);
        Surface clump = Ellipsoid({0.024, 0.024, Length(top - bottom) / 2}, 6, 5);
        s.Append(clump, Towards(middle, top));
        AddBranch(s, {0.01, 0, height + 0.1}, top, 0.005, 0.003);
    }
    s.Append(Ellipsoid({0.03, 0.03, 0.12}, 6, 5), Frame{{}, {0.005, 0, 0.88}});
    return s;
}

Surface Oak() {
    Surface s = Trunk({{{0, 0, 0}, 0.1, 0.095},
                       {{0, 0, 0.05}, 0.075, 0.072},
                       {{0, 0, 0.22}, 0.062, 0.06},
                       {{0, 0, 0.38}, 0.07, 0.066}},
                      {0, 0, 0.5});
    for (int k = 0; k < 3; ++k)
        AddBranch(s, {0, 0, 0.36}, Around(40 + 120 * k, 0.25, 0.58), 0.035, 0.02);

    // The crown: a big middle lump, a ring of lumps round it, a few on top.
    s.Append(Lump(0.25, 0), Frame{{}, {0, 0, 0.7}});
    for (int k = 0; k < 7; ++k) {
        double r = 0.17 + 0.03 * std::sin(k * 1.7);
        s.Append(Lump(r, k + 1),
                 Frame{{}, Around(360.0 * k / 7 + 10, 0.26, 0.6 + 0.05 * std::cos(k * 2.3))});
    }
    for (int k = 0; k < 3; ++k)
        s.Append(Lump(0.14, k + 11), Frame{{}, Around(120.0 * k + 70, 0.13, 0.84)});
    return s;
}

Surface Fir() {
    Surface s = Trunk({{{0, 0, 0}, 0.03, 0.03}, {{0, 0, 0.15}, 0.024, 0.024}}, {0, 0, 0.3});
    const int tiers = 5;
    for (int k = 0; k < tiers; ++k) {
        double base = 0.12 + 0.155 * k;
        double height = k == tiers - 1 ? 1.0 - base : 0.3 - 0.02 * k;
        s.Append(Tier(base, 0.34 - 0.055 * k, height));
    }
    return s;
}
