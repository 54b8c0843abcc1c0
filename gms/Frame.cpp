/*
 * Works out the normals of a triangle mesh and gathers its four arrays for the GMS writer.
 * ComputeNormals sums each face's unit normal into its three corners and normalises the sums last.
 * It replaces the normals already in the frame, so call ViewOf after it.
 */
#include "Frame.h"

#include <cmath>

namespace {

TVertex minus(const TVertex& a, const TVertex& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TVertex cross(const TVertex& a, const TVertex& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Computed in double so a tiny but real triangle still gets its direction.
TVertex unit(const TVertex& v) {
    const double length = std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
    // Written as "not greater" so that a NaN length also ends here, ahead of the division.
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}

} // namespace

void ComputeNormals(MeshFrame& frame) {
    const std::vector<TVertex>& v = frame.Vertices;
    frame.FaceNormals.assign(frame.Faces.size(), {0.0f, 0.0f, 0.0f});
    frame.VertexNormals.assign(v.size(), {0.0f, 0.0f, 0.0f});
    for (std::size_t i = 0; i < frame.Faces.size(); ++i) {
        const TFace& f = frame.Faces[i];
        // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). The corners index Vertices directly, so
        // each must be below its size.
        const TVertex n = unit(cross(minus(v[f.b], v[f.a]), minus(v[f.c], v[f.a])));
        frame.FaceNormals[i] = n;
        for (const auto corner : {f.a, f.b, f.c}) {
            TVertex& sum = frame.VertexNormals[static_cast<std::size_t>(corner)];
            // The normal goes in at unit length, so a large face counts no more than a small one.
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
    }
    for (TVertex& n : frame.VertexNormals)
        n = unit(n);
}

GmsFrame ViewOf(const MeshFrame& frame) {
    return {frame.Vertices, frame.Faces, frame.FaceNormals, frame.VertexNormals};
}
