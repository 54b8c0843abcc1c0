#include "Dances.h"

#include "Motion.h"

using namespace motion;

namespace {

// Arm poses that several dances share.
constexpr ArmPose handOnHip{.raise = 45, .forward = -15, .twist = 80, .elbow = 100};
constexpr ArmPose armDown{};

ArmPose MixArms(const ArmPose& a, const ArmPose& b, double w) {
    return {Mix(a.raise, b.raise, w), Mix(a.forward, b.forward, w), Mix(a.twist, b.twist, w),
            Mix(a.elbow, b.elbow, w), Mix(a.wrist, b.wrist, w)};
}

// Side to side with the hips, a bounce on every beat, one hand waving overhead and then
// the other. The start-up dance.
Pose SwayAndWave(double t) {
    Pose p;
    double sway = Wave(t, 1);
    p.hips = {0.05 * sway, 0, 0.9 - 0.025 * (1 - Swing(t, 4))};
    p.pelvisRoll = -6 * sway;
    p.chestSide = 5 * sway;
    p.headTilt = 4 * sway;
    const ArmPose waving{.raise = 130 + 10 * Wave(t, 4),
                         .forward = 10,
                         .twist = -90,
                         .elbow = 30 + 20 * Wave(t, 4, 0.15),
                         .wrist = 20 * Wave(t, 4, 0.3)};
    p.arms[Right] = MixArms(armDown, waving, Swing(t, 1));
    p.arms[Left] = MixArms(armDown, waving, 1 - Swing(t, 1));
    return p;
}

// Low on bent knees, hips and shoulders twisting against each other, fast.
Pose Twist(double t) {
    Pose p;
    double tw = Wave(t, 3);
    p.hips = {0.03 * tw, 0, 0.76 + 0.1 * Swing(t, 1)};
    p.pelvisTwist = 40 * tw;
    p.chestTwist = -65 * tw;
    p.headTurn = 20 * tw;
    p.chestBend = 10;
    for (int side : {Right, Left}) {
        double s = side == Right ? 1 : -1;
        p.legs[side].foot = {0.15, 0, 0};
        p.legs[side].yaw = 6 - s * 30 * tw;
        p.legs[side].pitch = -8;
        p.arms[side] = {.raise = 30 + s * 15 * tw, .forward = 30, .twist = -35, .elbow = 85};
    }
    return p;
}

// One full turn per loop with the arms spread like wings, stepping round.
Pose Spin(double t) {
    Pose p;
    p.turn = 360 * t;
    p.hips.z = 0.9 - 0.04 * (1 - Swing(t, 4));
    p.chestSide = 6;
    p.headTilt = 8 * Wave(t, 2);
    for (int side : {Right, Left}) {
        p.arms[side] = {.raise = 80 + 20 * Wave(t, 2, 0.25),
                        .forward = 5,
                        .twist = 0,
                        .elbow = 10,
                        .wrist = 15 * Wave(t, 2)};
    }
    p.legs[Right].foot.z = 0.06 * Pulse(t, 4, 0, 0.5);
    p.legs[Left].foot.z = 0.06 * Pulse(t, 4, 0.5, 0.5);
    return p;
}

// Deep in a squat, kicking one leg forwards and then the other with the arms folded,
// then a spring up to standing, arms flung open, and down again.
Pose SquatKicks(double t) {
    Pose p;
    double kick[2] = {Pulse(t, 1, 0.04, 0.26), Pulse(t, 1, 0.34, 0.26)};
    double stand = Pulse(t, 1, 0.64, 0.36);
    p.hips = {0, -0.1 * (1 - stand), 0.5 + 0.08 * (kick[Right] + kick[Left]) + 0.4 * stand};
    p.chestBend = 12 - 12 * (kick[Right] + kick[Left]) - 12 * stand;
    for (int side : {Right, Left}) {
        double k = kick[side];
        p.legs[side].foot = {0.12 + 0.2 * k, 0.45 * k, 0.2 * k};
        p.legs[side].pitch = 25 * k;
        p.legs[side].yaw = 20 * (1 - k);
    }
    const ArmPose open{.raise = 110, .forward = 10, .twist = -30, .elbow = 15};
    p.arms[Right] = MixArms({.raise = 12, .forward = 82, .twist = 90, .elbow = 100}, open, stand);
    p.arms[Left] = MixArms({.raise = 12, .forward = 72, .twist = 90, .elbow = 100}, open, stand);
    return p;
}

// A wave that rolls up through knees, hips, chest and head, and out along the arms from
// the right hand to the left.
Pose BodyWave(double t) {
    Pose p;
    p.hips = {0.06 * Wave(t, 2), 0.02 * Wave(t, 2, 0.25), 0.87 + 0.02 * Wave(t, 4)};
    p.pelvisRoll = -8 * Wave(t, 2, 0.05);
    p.pelvisTilt = 8 * Wave(t, 2, 0.1);
    p.chestSide = -12 * Wave(t, 2, 0.15);
    p.chestBend = 8 * Wave(t, 2, 0.2);
    p.headTilt = 12 * Wave(t, 2, 0.3);
    p.headNod = 8 * Wave(t, 2, 0.3);
    for (int side : {Right, Left}) {
        double lag = side == Right ? 0 : 0.3;
        p.arms[side] = {.raise = 80 + 15 * Wave(t, 2, 0.2 - lag),
                        .forward = 10,
                        .twist = -90,
                        .elbow = 30 + 25 * Wave(t, 2, 0.1 - lag),
                        .wrist = 30 * Wave(t, 2, -lag)};
        p.legs[side].foot = {0.13, 0, 0};
    }
    return p;
}

// Turned out: a plié with the arms rounded low and forward, then a rise onto the toes
// with the arms overhead, which open as the right leg lifts to the side.
Pose Ballet(double t) {
    Pose p;
    double plie = Pulse(t, 1, 0, 0.45), rise = Pulse(t, 1, 0.48, 0.52);
    double lift = Pulse(t, 1, 0.6, 0.28);
    p.turn = 20 * Wave(t, 1);
    p.hips.z = 0.9 - 0.14 * plie + 0.08 * rise;
    p.headTurn = 20 * Wave(t, 1);
    p.headNod = -5;
    const ArmPose low{.raise = 15, .forward = 20, .twist = 60, .elbow = 40};
    const ArmPose first{.raise = 20, .forward = 60, .twist = 90, .elbow = 55};
    const ArmPose fifth{.raise = 132, .forward = 20, .twist = -70, .elbow = 55};
    const ArmPose second{.raise = 85, .forward = 15, .twist = -20, .elbow = 25};
    for (int side : {Right, Left}) {
        p.arms[side] = MixArms(MixArms(MixArms(low, first, plie), fifth, rise), second, lift);
        p.legs[side].foot = {0.16, 0, 0.1 * rise};
        p.legs[side].yaw = 40;
        p.legs[side].pitch = -45 * rise;
    }
    p.legs[Right].foot = p.legs[Right].foot + Vec3{0.3 * lift, 0, 0.3 * lift};
    p.legs[Right].pitch -= 20 * lift;
    p.chestSide = -6 * lift;
    return p;
}

// Rock forwards onto the left foot, back onto the right, then cha-cha-cha on the spot,
// the hips swinging out over the standing foot and the arms changing over.
Pose ChaCha(double t) {
    Pose p;
    double beat = 4 * t;
    Vec3 left = Stepping(beat, {0.1, 0, 0},
                         {{0.0, 0.8, {0.22, 0.16, 0}},
                          {1.0, 0.8, {0.1, 0, 0}, 0.02},
                          {2.0, 0.4, {0.1, 0, 0}},
                          {3.0, 0.8, {0.1, 0, 0}}});
    Vec3 right = Stepping(beat, {0.1, 0, 0}, {{2.5, 0.4, {0.1, 0, 0}}});
    p.legs[Right].foot = right;
    p.legs[Left].foot = left;
    // The weight, +1 on the right foot and -1 on the left, goes onto each foot as it lands.
    double weight = Keyed(t, {{0.2, -1}, {0.45, 1}, {0.6, -1}, {0.725, 1}, {0.9, -1}});
    p.hips = {0.045 * weight - 0.4 * (left.x - 0.1), 0.4 * left.y, 0.89};
    p.pelvisRoll = -8 * weight;
    p.pelvisTwist = 10 * weight;
    p.chestSide = 4 * weight;
    const ArmPose out{.raise = 70, .forward = 20, .twist = 0, .elbow = 20, .wrist = -20};
    const ArmPose bent{.raise = 25, .forward = 45, .twist = 0, .elbow = 90};
    double w = Swing(t, 1);
    p.arms[Right] = MixArms(bent, out, w);
    p.arms[Left] = MixArms(bent, out, 1 - w);
    return p;
}

// Jumping jacks with a quarter turn on every jump.
Pose HopTurns(double t) {
    Pose p;
    double u = CyclePos(t, 4);
    double air = u < 0.5 ? std::sin(std::numbers::pi * u / 0.5) : 0.0;
    double jump = std::floor(4 * t);
    p.turn = 90 * (jump + Smoothstep(u / 0.5));
    p.hop = 0.12 * air;
    p.hips.z = 0.9 - 0.07 * Pulse(t, 4, 0.5, 0.5);
    double spread = 1 - Swing(t, 2, 0.125);
    for (int side : {Right, Left}) {
        p.legs[side].foot = {0.08 + 0.2 * spread, 0, 0};
        p.legs[side].pitch = -25 * air;
        p.arms[side] = {.raise = 15 + 105 * spread, .forward = 5, .twist = 0, .elbow = 15};
    }
    return p;
}

// Marching on the spot: knees up high, arms swinging against the legs.
Pose March(double t) {
    Pose p;
    double knee[2] = {Pulse(t, 1, 0, 0.5), Pulse(t, 1, 0.5, 0.5)};
    double arm = Wave(t, 1);
    p.hips.z = 0.9 - 0.02 * Swing(t, 2);
    p.chestTwist = 6 * arm;
    p.headNod = -4;
    for (int side : {Right, Left}) {
        double s = side == Right ? -1 : 1;
        p.legs[side].foot = {0.1, 0.12 * knee[side], 0.36 * knee[side]};
        p.legs[side].pitch = -25 * knee[side];
        p.arms[side] = {.raise = 15, .forward = 45 * s * arm, .twist = -10, .elbow = 95};
    }
    return p;
}

// Hands on the hips, each leg a knee lift and a high kick in turn, with a little hop on
// the standing foot.
Pose CanCan(double t) {
    Pose p;
    double beat = 4 * t;
    double kicked[2] = {0, 0}, knee[2] = {0, 0};
    int side = beat < 2 ? Right : Left;
    double b = beat < 2 ? beat : beat - 2;
    knee[side] = b < 1 ? std::sin(std::numbers::pi * b) : 0;
    kicked[side] = b >= 1 ? std::sin(std::numbers::pi * (b - 1)) : 0;
    p.hop = 0.03 * (kicked[Right] + kicked[Left]);
    p.chestBend = -10 * (kicked[Right] + kicked[Left]);
    p.hips.z = 0.9;
    for (int i : {Right, Left}) {
        p.legs[i].foot = {0.1 + 0.2 * kicked[i], 0.12 * knee[i] + 0.6 * kicked[i],
                          0.3 * knee[i] + 0.7 * kicked[i]};
        p.legs[i].pitch = -30 * (knee[i] + kicked[i]);
        p.arms[i] = handOnHip;
    }
    return p;
}

// The right hand points up and out, then down across the body, hips swaying, the other
// hand on the hip; the head follows the hand.
Pose Disco(double t) {
    Pose p;
    double up = Swing(t, 1);
    double sway = Wave(t, 1, 0.25);
    p.hips = {0.05 * sway, 0, 0.89};
    p.pelvisRoll = -6 * sway;
    p.chestSide = Mix(-4, 8, up);
    p.headTurn = Mix(15, -20, up);
    p.headNod = Mix(12, -15, up);
    const ArmPose pointUp{.raise = 140, .forward = 25, .twist = 0, .elbow = 5};
    const ArmPose pointDown{.raise = -20, .forward = 40, .twist = 0, .elbow = 5};
    p.arms[Right] = MixArms(pointDown, pointUp, up);
    p.arms[Left] = handOnHip;
    p.legs[Right].foot = {0.14, 0.03, 0.04 * Pulse(t, 1, 0.5, 0.5)};
    p.legs[Left].foot = {0.12, 0, 0};
    return p;
}

// Frame counts set the tempo: the viewer shows one frame per redraw, at the screen's
// usual 60 per second, so 96 frames are a loop of 1.6 seconds.
const Dance table[] = {
    {"3/1.gms", 96, SwayAndWave},
    {"3/2.gms", 72, Twist},
    {"3/3.gms", 96, Spin},
    {"3/4.gms", 96, SquatKicks},
    {"11/bodydance.gms", 96, BodyWave},
    {"22/dance.gms", 120, Ballet},
    {"33/dance1.gms", 96, ChaCha},
    {"44/dance2.gms", 120, HopTurns},
    {"1/11.gms", 64, March},
    {"1/22.gms", 80, CanCan},
    {"1/33.gms", 72, Disco},
};

} // namespace

std::span<const Dance> Dances() {
    return table;
}

Pose StillPose() {
    Pose p;
    p.hips = {-0.03, 0, 0.9};
    p.pelvisRoll = 4;
    p.chestSide = -3;
    p.headTilt = 6;
    p.arms[Right] = {.raise = 135, .forward = 15, .twist = -90, .elbow = 35, .wrist = 10};
    p.arms[Left] = handOnHip;
    p.legs[Right] = {.foot = {0.13, 0.06, 0}, .yaw = 20, .pitch = 0};
    return p;
}
