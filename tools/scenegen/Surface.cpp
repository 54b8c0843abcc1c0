/*
 * Builds closed triangle meshes from rings of points and turns a finished one into a stored frame.
 * Loft makes an ellipse ring from each section and hands them to PoleSurface, which joins them
 * into a closed skin; Capsule and Ellipsoid only compute sections for Loft, while Torus lays out
 * its own grid. Append merges such shapes into one model, and Bake comes last, since it rounds the
 * positions and derives the normals from them.
 */
#include "Surface.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

void Surface::Append(const Surface& part, const Frame& at) {
    // Taken before any point is added: the part's indices count from 0, so with 50 points already
    // here its corner 3 becomes 53.
    auto base = static_cast<std::int32_t>(points.size());
    for (Vec3 p : part.points)
        points.push_back(at(p));
    for (TFace f : part.faces)
        faces.push_back({f.a + base, f.b + base, f.c + base});
}

Surface PoleSurface(Vec3 bottom, const std::vector<std::vector<Vec3>>& rings, Vec3 top) {
    Surface s;
    // The first ring sets the count for the index arithmetic below, so there must be at least one
    // ring and the others must match its size.
    auto n = static_cast<std::int32_t>(rings.front().size());
    auto ringCount = static_cast<std::int32_t>(rings.size());
    s.points.push_back(bottom);
    for (const auto& ring : rings)
        s.points.insert(s.points.end(), ring.begin(), ring.end());
    s.points.push_back(top);

    // Point 0 is the bottom pole and the rings follow in order. The modulo closes a ring: with n =
    // 8, at(1, 8) is 9, the first point of ring 1.
    auto at = [n](std::int32_t ring, std::int32_t j) { return 1 + ring * n + (j % n); };
    const std::int32_t topIndex = 1 + ringCount * n;
    // The bottom fan runs against the ring's direction and the top fan with it, so that both face
    // outwards.
    for (std::int32_t j = 0; j < n; ++j)
        s.faces.push_back({0, at(0, j + 1), at(0, j)});
    for (std::int32_t r = 0; r + 1 < ringCount; ++r) {
        for (std::int32_t j = 0; j < n; ++j) {
            s.faces.push_back({at(r, j), at(r, j + 1), at(r + 1, j + 1)});
            s.faces.push_back({at(r, j), at(r + 1, j + 1), at(r + 1, j)});
        }
    }
    for (std::int32_t j = 0; j < n; ++j)
        s.faces.push_back({topIndex, at(ringCount - 1, j), at(ringCount - 1, j + 1)});
    return s;
}

std::vector<Vec3> ellipseRing(const Section& s, int segments) {
    std::vector<Vec3> ring;
    for (int j = 0; j < segments; ++j) {
        double a = 2 * std::numbers::pi * j / segments;
        ring.push_back(s.centre + Vec3{s.rx * std::cos(a), s.ry * std::sin(a), 0});
    }
    return ring;
}

Surface Loft(Vec3 bottom, const std::vector<Section>& sections, Vec3 top, int segments) {
    std::vector<std::vector<Vec3>> rings;
    for (const Section& s : sections)
        rings.push_back(ellipseRing(s, segments));
    return PoleSurface(bottom, rings, top);
}

Surface Capsule(double length, double r0, double r1, int segments, double bulge) {
    // One ring on each rounded end, at 45 degrees of latitude, is enough to keep the ends
    // round at the sizes the scene is seen at.
    const double c = std::sqrt(0.5);
    // The end rings lie on circles of radius r0 and r1 around the two joints, so the limb reaches
    // from -r0 to length + r1, beyond its nominal length at both ends.
    std::vector<Section> sections = {
        {{0, 0, -c * r0}, c * r0, c * r0},
        {{0, 0, 0}, r0, r0},
        {{0, 0, length / 2}, (r0 + r1) / 2 + bulge, (r0 + r1) / 2 + bulge},
        {{0, 0, length}, r1, r1},
        {{0, 0, length + c * r1}, c * r1, c * r1},
    };
    return Loft({0, 0, -r0}, sections, {0, 0, length + r1}, segments);
}

Surface Ellipsoid(Vec3 semiAxes, int segments, int rings) {
    std::vector<Section> sections;
    for (int i = 1; i <= rings; ++i) {
        // Latitudes are evenly spaced and leave out the poles, which Loft adds: five rings give
        // -60, -30, 0, 30 and 60 degrees.
        double phi = std::numbers::pi * (double(i) / (rings + 1) - 0.5);
        sections.push_back({{0, 0, semiAxes.z * std::sin(phi)},
                            semiAxes.x * std::cos(phi),
                            semiAxes.y * std::cos(phi)});
    }
    return Loft({0, 0, -semiAxes.z}, sections, {0, 0, semiAxes.z}, segments);
}

Surface Torus(double major, double minor, double height, int around, int tube) {
    Surface s;
    for (int i = 0; i < around; ++i) {
        double u = 2 * std::numbers::pi * i / around;
        for (int j = 0; j < tube; ++j) {
            double v = 2 * std::numbers::pi * j / tube;
            double r = major + minor * std::cos(v);
            s.points.push_back({r * std::cos(u), r * std::sin(u), height * std::sin(v)});
        }
    }
    // Both indices wrap, joining the last segment to the first around the ring and around the
    // tube, so no poles are needed.
    auto at = [around, tube](int i, int j) {
        return static_cast<std::int32_t>((i % around) * tube + (j % tube));
    };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return s;
}

namespace {

// Rounds to `steps` per unit; adding 0 turns a rounded -0 into 0, so no "-0" reaches a
// file.
float Rounded(double v, double steps) {
    return static_cast<float>(std::round(v * steps) / steps) + 0.0f;
}

// Positions to a thousandth of a unit (a tenth of a pixel at the size the scene is seen
// at); normals, which the viewer normalises again, to a hundredth.
TVertex RoundedPosition(Vec3 v) {
    return {Rounded(v.x, 1000), Rounded(v.y, 1000), Rounded(v.z, 1000)};
}
TVertex RoundedNormal(Vec3 v) {
    return {Rounded(v.x, 100), Rounded(v.y, 100), Rounded(v.z, 100)};
}

Vec3 Widened(TVertex v) {
    return {v.x, v.y, v.z};
}

} // namespace

MeshFrame Bake(const Surface& model) {
    MeshFrame frame;
    for (Vec3 p : model.points)
        frame.Vertices.push_back(RoundedPosition(p));

    std::vector<Vec3> sums(model.points.size());
    for (TFace f : model.faces) {
        Vec3 a = Widened(frame.Vertices[f.a]);
        Vec3 n = Cross(Widened(frame.Vertices[f.b]) - a, Widened(frame.Vertices[f.c]) - a);
        // The length is twice the triangle's area. Rounding can cause this too: corners at 0.0101
        // and 0.0104 both become 0.01. The test must precede the normalising, which needs a
        // direction.
        if (Length(n) < 1e-12) throw std::logic_error("a model has a triangle without area");
        // At unit length, each face weighs the same in its corners' sums, whatever its area.
        n = Normalized(n);
        frame.Faces.push_back(f);
        frame.FaceNormals.push_back(RoundedNormal(n));
        for (std::int32_t corner : {f.a, f.b, f.c})
            sums[corner] = sums[corner] + n;
    }
    for (Vec3 sum : sums)
        frame.VertexNormals.push_back(RoundedNormal(Normalized(sum)));
    return frame;
}
