#pragma once
// The figure's skeleton: a pose (what a dance says, frame by frame) and the bones it
// puts in place. Model space is Z up, floor at z = 0; the figure faces +Y, so its right
// hand is on the +X side. Lengths are metres of a 1.75 m tall figure.

#include "Vec.h"

// Angles in degrees, mirrored between the sides: the same values move both arms (or
// both legs) the same way, outwards being positive.
struct ArmPose {
    double raise = 8;   // away from the body, sideways: 0 hangs down, 90 horizontal
    double forward = 0; // forwards (negative: backwards), before the sideways raise
    double twist = 0;   // about the upper arm's own axis: 90 turns the elbow's bend from
                        // forwards to inwards, -90 to outwards (upwards, arm raised sideways)
    double elbow = 12;  // bend of the forearm forwards
    double wrist = 0;   // bend of the hand forwards
};

struct LegPose {
    Vec3 foot{0.1, 0, 0}; // ankle over the floor, from the stance: x outwards, z lift
    double yaw = 6;       // toes turned outwards
    double pitch = 0;     // toes up (negative: pointed down)
};

enum Side { Right = 0, Left = 1 };

struct Pose {
    Vec3 stance;          // point of the floor that the figure dances on
    double turn = 0;      // heading about Z; 0 faces +Y
    Vec3 hips{0, 0, 0.9}; // pelvis from the stance (in the heading's frame); z: height
    // Trunk and head, each about three axes: sideways (the right side down, leaning or
    // tilting to the right), forwards (nodding down), and turning to the left.
    double pelvisRoll = 0, pelvisTilt = 0, pelvisTwist = 0;
    double chestSide = 0, chestBend = 0, chestTwist = 0;
    double headTilt = 0, headNod = 0, headTurn = 0;
    ArmPose arms[2];
    LegPose legs[2];
    double hop = 0; // height of the lowest point above the floor
};

// Every bone's frame. A limb's frame has its origin at the upper joint and the bone
// along its -z axis; pelvis, chest, neck and head point up along +z; a foot's frame sits
// at the ankle with the toes along +y.
struct Bones {
    Frame pelvis, chest, neck, head;
    Frame upperArm[2], foreArm[2], hand[2];
    Frame thigh[2], shin[2], foot[2];
};

namespace body {
inline constexpr double hipWidth = 0.09; // hip joint from the pelvis centre
inline constexpr double waist = 0.16;    // chest frame above the pelvis
inline constexpr double shoulderWidth = 0.185, shoulderHeight = 0.36; // in the chest frame
inline constexpr double neckBase = 0.41, neckLength = 0.09;
inline constexpr double upperArm = 0.30, foreArm = 0.26;
inline constexpr double thigh = 0.43, shin = 0.41, ankle = 0.07;
} // namespace body

// Arms and trunk by forward kinematics; legs by reaching each ankle for its foot (knees
// bend towards the toes). A foot that cannot be reached is stretched for as far as the
// leg goes.
Bones PlaceBones(const Pose& pose);
