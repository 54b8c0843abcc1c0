#pragma once
// Periodic building blocks for the dances. A dance is a function of its phase t, which
// runs from 0 to 1 over one loop; every helper here repeats a whole number of times per
// loop, so the last frame of a dance leads into its first as smoothly as any other.

#include "Vec.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace motion {

inline constexpr double tau = 2 * std::numbers::pi;

// A sine that repeats `cycles` times per loop, shifted by `phase` of a cycle.
inline double Wave(double t, double cycles, double phase = 0) {
    return std::sin(tau * (cycles * t + phase));
}

// 1 at the start of each of the `cycles` cycles, 0 half-way.
inline double Swing(double t, double cycles, double phase = 0) {
    return 0.5 + 0.5 * std::cos(tau * (cycles * t + phase));
}

// Where we are within the current cycle, from 0 to 1.
inline double CyclePos(double t, double cycles, double start = 0) {
    double u = cycles * t - start;
    return u - std::floor(u);
}

// A smooth bump from 0 up to 1 and back, lasting `width` of each cycle from `start`.
inline double Pulse(double t, double cycles, double start, double width) {
    double u = CyclePos(t, cycles, start);
    return u < width ? 0.5 - 0.5 * std::cos(tau * u / width) : 0.0;
}

inline double Smoothstep(double u) {
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return u * u * (3 - 2 * u);
}

inline double Mix(double a, double b, double w) {
    return a + (b - a) * w;
}

// A value held at points of the loop: `at` is the phase, ascending from 0 to 1.
struct Key {
    double at, value;
};

// Eases from each key's value to the next one's, and from the last one round to the first.
inline double Keyed(double t, std::initializer_list<Key> keys) {
    const Key* last = keys.end() - 1;
    double u = t - std::floor(t);
    const Key* from = last;
    for (const Key* k = keys.begin(); k != keys.end(); ++k)
        if (k->at <= u) from = k;
    const Key* to = from == last ? keys.begin() : from + 1;
    double start = from->at, end = to->at > start ? to->at : to->at + 1;
    if (u < start) u += 1;
    return Mix(from->value, to->value, Smoothstep((u - start) / (end - start)));
}

// A foot's move: during the beats [beat, beat + length] it travels to `to`, lifted on
// the way by up to `lift`.
struct Step {
    double beat, length;
    Vec3 to;
    double lift = 0.05;
};

// The foot's place at `beat` after its `steps` (in beat order), starting from `home`.
// The last step has to end at `home` for the dance to loop.
inline Vec3 Stepping(double beat, Vec3 home, std::initializer_list<Step> steps) {
    Vec3 at = home;
    for (const Step& s : steps) {
        double u = (beat - s.beat) / s.length;
        if (u <= 0) break;
        if (u >= 1) {
            at = s.to;
            continue;
        }
        Vec3 p = Lerp(at, s.to, Smoothstep(u));
        p.z += s.lift * std::sin(std::numbers::pi * u);
        return p;
    }
    return at;
}

} // namespace motion
