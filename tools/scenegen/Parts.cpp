#include "Parts.h"

#include <algorithm>
#include <cmath>

namespace {

// Limbs are modelled along +z; this turns them to run along their bone's -z axis.
const Frame alongBone{RotX(180), {}};

Surface Head() {
    Surface s = Ellipsoid({0.08, 0.095, 0.115}, 12, 7);
    // A nose, so that the face shows where the figure looks: the front point of the
    // ring just under the middle is pulled forwards, its neighbours a little.
    for (Vec3& p : s.points) {
        double front = p.y / 0.095;
        double height = p.z / 0.115;
        if (front > 0.7 && std::abs(height + 0.2) < 0.25) p.y += 0.03 * (front - 0.7) / 0.3;
    }
    Frame centre{{}, {0, 0, 0.09}};
    Surface placed;
    placed.Append(s, centre);
    return placed;
}

Surface Torso() {
    return Loft({0, 0, -0.04},
                {
                    {{0, 0, 0.00}, 0.135, 0.095},
                    {{0, 0.005, 0.10}, 0.145, 0.105},
                    {{0, 0.012, 0.20}, 0.16, 0.115},
                    {{0, 0.008, 0.28}, 0.172, 0.112},
                    {{0, 0, 0.35}, 0.178, 0.098},
                    {{0, 0, 0.40}, 0.135, 0.08},
                    {{0, 0, 0.43}, 0.065, 0.055},
                },
                {0, 0, 0.445}, 12);
}

Surface Pelvis() {
    return Loft({0, -0.01, -0.14},
                {
                    {{0, -0.01, -0.10}, 0.12, 0.085},
                    {{0, -0.015, -0.03}, 0.165, 0.11},
                    {{0, -0.005, 0.06}, 0.16, 0.105},
                    {{0, 0, 0.15}, 0.135, 0.095},
                },
                {0, 0, 0.19}, 10);
}

// Longer than the neck bone, reaching into the chest below and the head above, so that
// no gap opens when the head turns.
Surface Neck() {
    return Capsule(body::neckLength + 0.03, 0.05, 0.045, 8);
}

// A mitten: flat across the palm, the fingers together.
Surface Hand() {
    return Loft({0, 0, -0.015},
                {
                    {{0, 0, 0.01}, 0.02, 0.03},
                    {{0, 0, 0.06}, 0.017, 0.045},
                    {{0, 0, 0.11}, 0.014, 0.043},
                    {{0, 0, 0.16}, 0.011, 0.03},
                },
                {0, 0, 0.185}, 6);
}

// Modelled along +z from heel to toe with the sole towards +y, then turned a quarter
// about x: the toes point along the foot frame's +y, the sole an ankle's height below it.
Surface Foot() {
    Surface s = Loft({0, 0.045, -0.075},
                     {
                         {{0, 0.04, -0.05}, 0.035, 0.03},
                         {{0, 0.035, 0.00}, 0.04, 0.038},
                         {{0, 0.045, 0.07}, 0.045, 0.027},
                         {{0, 0.052, 0.14}, 0.046, 0.018},
                     },
                     {0, 0.058, 0.19}, 8);
    Surface placed;
    placed.Append(s, {RotX(-90), {}});
    return placed;
}

} // namespace

Surface Figure(const Pose& pose) {
    static const Surface headPart = Head(), torsoPart = Torso(), pelvisPart = Pelvis(),
                         neckPart = Neck(), handPart = Hand(), footPart = Foot(),
                         upperArm = Capsule(body::upperArm, 0.05, 0.038, 8, 0.004),
                         foreArm = Capsule(body::foreArm, 0.037, 0.027, 8, 0.004),
                         thigh = Capsule(body::thigh, 0.075, 0.05, 8, 0.004),
                         shin = Capsule(body::shin, 0.05, 0.035, 8, 0.008);

    Bones b = PlaceBones(pose);
    Surface s;
    s.Append(headPart, b.head);
    s.Append(neckPart, b.neck * Frame{{}, {0, 0, -0.02}});
    s.Append(torsoPart, b.chest);
    s.Append(pelvisPart, b.pelvis);
    for (int side : {Right, Left}) {
        s.Append(upperArm, b.upperArm[side] * alongBone);
        s.Append(foreArm, b.foreArm[side] * alongBone);
        s.Append(handPart, b.hand[side] * alongBone);
        s.Append(thigh, b.thigh[side] * alongBone);
        s.Append(shin, b.shin[side] * alongBone);
        s.Append(footPart, b.foot[side]);
    }

    double lowest = std::min_element(s.points.begin(), s.points.end(), [](Vec3 a, Vec3 b) {
                        return a.z < b.z;
                    })->z;
    for (Vec3& p : s.points)
        p.z += pose.hop - lowest;
    return s;
}

Surface DanceFloor() {
    const double depth = 0.1;
    std::vector<Section> rim = {{{0, 0, -depth}, floorRadius, floorRadius},
                                {{0, 0, 0}, floorRadius, floorRadius}};
    return Loft({0, 0, -depth}, rim, {0, 0, 0}, 32);
}
