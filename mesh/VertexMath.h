#pragma once
// Vector arithmetic on vertices, for normals and windings. Lengths are taken in double, so
// a tiny but real triangle still gets its direction.

#include "MeshTypes.h"

#include <cmath>

inline TVertex Minus(const TVertex& a, const TVertex& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline TVertex Cross(const TVertex& a, const TVertex& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Dot(const TVertex& a, const TVertex& b) {
    return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
}

inline double Length(const TVertex& v) {
    return std::sqrt(Dot(v, v));
}

// `v` scaled to unit length; zero where it has no direction (zero or not finite).
inline TVertex Unit(const TVertex& v) {
    const double length = Length(v);
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}
