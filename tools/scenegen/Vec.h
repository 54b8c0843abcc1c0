#pragma once
// Small vector and rigid-transform maths for building the models. Everything is
// computed in double and rounded to Singles only when a frame is baked.

#include <cmath>
#include <numbers>

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalized(Vec3 a) {
    return a * (1.0 / Length(a));
}
inline Vec3 Lerp(Vec3 a, Vec3 b, double t) {
    return a + (b - a) * t;
}

inline double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A rotation, held as the images of the x, y and z axes.
struct Mat3 {
    Vec3 cx{1, 0, 0}, cy{0, 1, 0}, cz{0, 0, 1};

    Vec3 operator*(Vec3 v) const { return cx * v.x + cy * v.y + cz * v.z; }
    Mat3 operator*(const Mat3& o) const { return {*this * o.cx, *this * o.cy, *this * o.cz}; }
};

// Right-handed rotations by an angle in degrees; a positive angle turns counter-clockwise
// when seen from the positive end of the axis.
inline Mat3 RotX(double degrees) {
    double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}
inline Mat3 RotY(double degrees) {
    double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
inline Mat3 RotZ(double degrees) {
    double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// A placement: rotate, then move the origin to `origin`.
struct Frame {
    Mat3 axes;
    Vec3 origin;

    Vec3 operator()(Vec3 p) const { return axes * p + origin; }
    Frame operator*(const Frame& inner) const { return {axes * inner.axes, (*this)(inner.origin)}; }
};

// A frame at `from` whose +z axis points at `to`.
inline Frame Towards(Vec3 from, Vec3 to) {
    Vec3 z = Normalized(to - from);
    Vec3 helper = std::abs(z.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 x = Normalized(Cross(helper, z));
    return {{x, Cross(z, x), z}, from};
}
