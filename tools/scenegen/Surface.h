#pragma once
// The closed surfaces the models are made of, and the baking of a model into one
// frame of a GMS file.

#include "MeshFrame.h"
#include "MeshTypes.h"
#include "Vec.h"

#include <vector>

// Triangles over shared points. Every shape built here is closed, and its triangles
// wind counter-clockwise seen from outside, so that the normals taken from the winding
// point outwards.
struct Surface {
    std::vector<Vec3> points;
    std::vector<TFace> faces;

    // Adds a copy of `part`, placed by `at` (a rotation keeps the winding outwards).
    void Append(const Surface& part, const Frame& at = {});
};

// Rings of points around the z axis, from a bottom pole to a top pole. Each ring runs
// counter-clockwise seen from above and has the same number of points.
Surface PoleSurface(Vec3 bottom, const std::vector<std::vector<Vec3>>& rings, Vec3 top);

// One cross-section of a loft: an ellipse in a plane of constant z.
struct Section {
    Vec3 centre;
    double rx, ry;
};

// An ellipse ring of `segments` points; the first point lies on the section's +x side.
std::vector<Vec3> EllipseRing(const Section& s, int segments);

// A smooth body through sections given bottom to top, closed by two poles.
Surface Loft(Vec3 bottom, const std::vector<Section>& sections, Vec3 top, int segments);

// A limb: a rounded, tapering tube along +z from radius r0 at z = 0 to r1 at z = length,
// with `bulge` added to the radius half-way (a calf, a biceps).
Surface Capsule(double length, double r0, double r1, int segments, double bulge = 0);

// An ellipsoid around the origin with `rings` rings of latitude between its poles.
Surface Ellipsoid(Vec3 semiAxes, int segments, int rings);

// A ring around the z axis in the xy plane. Its tube is an ellipse `minor` wide and
// `height` high (half-axes); one of its points lies at x = major + minor.
Surface Torus(double major, double minor, double height, int around, int tube);

// One frame as stored: positions and normals rounded (the files stay small and the
// same on every build), normals taken from the rounded positions.
// Throws std::logic_error for a triangle without area, which has no normal.
MeshFrame Bake(const Surface& model);
