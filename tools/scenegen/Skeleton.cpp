#include "Skeleton.h"

#include <algorithm>
#include <cmath>

namespace {

double Sign(int side) {
    return side == Right ? 1.0 : -1.0;
}

// A frame whose -z axis points along `down` and whose +y axis lies as near to `ahead`
// as a right angle to `down` allows.
Mat3 BoneAxes(Vec3 down, Vec3 ahead) {
    Vec3 z = Normalized(down) * -1.0;
    Vec3 y = Normalized(ahead - z * Dot(ahead, z));
    return {Cross(y, z), y, z};
}

void PlaceArm(const Pose& pose, Bones& b, int side) {
    const ArmPose& arm = pose.arms[side];
    double s = Sign(side);
    Vec3 shoulder = b.chest({s * body::shoulderWidth, 0, body::shoulderHeight});
    Mat3 upper = b.chest.axes * RotY(-s * arm.raise) * RotX(arm.forward) * RotZ(s * arm.twist);
    b.upperArm[side] = {upper, shoulder};
    Mat3 fore = upper * RotX(arm.elbow);
    b.foreArm[side] = {fore, b.upperArm[side]({0, 0, -body::upperArm})};
    b.hand[side] = {fore * RotX(arm.wrist), b.foreArm[side]({0, 0, -body::foreArm})};
}

void PlaceLeg(const Pose& pose, Bones& b, int side) {
    const LegPose& leg = pose.legs[side];
    double s = Sign(side);
    Mat3 heading = RotZ(pose.turn);
    Mat3 toes = RotZ(pose.turn - s * leg.yaw);
    Vec3 hip = b.pelvis({s * body::hipWidth, 0, 0});
    Vec3 target = pose.stance + heading * Vec3{s * leg.foot.x, leg.foot.y, 0} +
                  Vec3{0, 0, body::ankle + leg.foot.z};

    // Two bones reaching for the ankle: the knee lies in the plane of the leg and the
    // toes' direction, on the side the toes point to.
    const double l1 = body::thigh, l2 = body::shin;
    Vec3 reach = target - hip;
    double d = std::clamp(Length(reach), std::abs(l1 - l2) + 1e-3, (l1 + l2) * 0.9995);
    Vec3 u = Normalized(reach);
    Vec3 kneeAhead = Normalized(Cross(toes * Vec3{1, 0, 0}, u));
    double along = (l1 * l1 - l2 * l2 + d * d) / (2 * d);
    Vec3 knee = hip + u * along + kneeAhead * std::sqrt(l1 * l1 - along * along);
    Vec3 ankle = hip + u * d;

    b.thigh[side] = {BoneAxes(knee - hip, kneeAhead), hip};
    b.shin[side] = {BoneAxes(ankle - knee, kneeAhead), knee};
    b.foot[side] = {toes * RotX(leg.pitch), ankle};
}

} // namespace

Bones PlaceBones(const Pose& pose) {
    Bones b;
    Mat3 heading = RotZ(pose.turn);
    Vec3 pelvisAt =
        pose.stance + heading * Vec3{pose.hips.x, pose.hips.y, 0} + Vec3{0, 0, pose.hips.z};
    b.pelvis = {RotZ(pose.turn + pose.pelvisTwist) * RotY(pose.pelvisRoll) * RotX(-pose.pelvisTilt),
                pelvisAt};
    b.chest = {b.pelvis.axes * RotZ(pose.chestTwist) * RotY(pose.chestSide) * RotX(-pose.chestBend),
               b.pelvis({0, 0, body::waist})};

    // The neck takes half of the head's turn, the head the rest.
    Mat3 half = RotZ(pose.headTurn / 2) * RotY(pose.headTilt / 2) * RotX(-pose.headNod / 2);
    b.neck = {b.chest.axes * half, b.chest({0, 0, body::neckBase})};
    b.head = {b.neck.axes * half, b.neck({0, 0, body::neckLength})};

    for (int side : {Right, Left}) {
        PlaceArm(pose, b, side);
        PlaceLeg(pose, b, side);
    }
    return b;
}
