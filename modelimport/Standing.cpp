/*
 * Both steps work over all frames together, so that the frames keep their places and sizes
 * relative to one another. StandFrames places first and steadies second, because the shift changes
 * which coordinate is the largest. Frames are changed in place.
 */
#include "Standing.h"

#include <algorithm>
#include <limits>

void PlaceOnFloor(std::vector<MeshFrame>& frames) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    TVertex low{kHuge, kHuge, kHuge}, high{-kHuge, -kHuge, -kHuge};
    for (const MeshFrame& frame : frames)
        for (const TVertex& v : frame.Vertices) {
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    // With no vertex in any frame the box is still inside out, and there is nothing to move.
    if (low.x > high.x) return;
    // X from 2 to 6 gives a shift of 4, so the figure ends up from -2 to 2; Z loses only its
    // lowest value.
    const TVertex shift{(low.x + high.x) / 2, (low.y + high.y) / 2, low.z};
    for (MeshFrame& frame : frames)
        for (TVertex& v : frame.Vertices)
            // 0 + d keeps a coordinate that lands on 0 from being written as "-0".
            v = {0.0f + (v.x - shift.x), 0.0f + (v.y - shift.y), 0.0f + (v.z - shift.z)};
}

void KeepSizeSteady(std::vector<MeshFrame>& frames) {
    if (frames.size() < 2) return;
    const TVertex* largest = nullptr;
    float most = -std::numeric_limits<float>::infinity();
    bool steady = true;
    float first = 0.0f;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        float own = -std::numeric_limits<float>::infinity();
        for (const TVertex& v : frames[f].Vertices) {
            // The signed value counts, not the distance from 0: (-9, 1, 2) gives 2.
            const float c = std::max({v.x, v.y, v.z});
            own = std::max(own, c);
            if (c > most) {
                most = c;
                largest = &v;
            }
        }
        if (f == 0) first = own;
        steady = steady && own == first;
    }
    if (steady || !largest) return;
    // Copied first, as `largest` points into one of the vectors that grow below, and push_back may
    // move its elements.
    const TVertex copy = *largest;
    // Each frame gets the vertex, even the one it came from, so counts that were equal stay equal.
    // With peaks of 10 and 6, both frames then peak at 10.
    for (MeshFrame& frame : frames) {
        frame.Vertices.push_back(copy);
        if (!frame.VertexNormals.empty()) // unit, as a reader checks normals
            frame.VertexNormals.push_back({0.0f, 0.0f, 1.0f});
        FrameColours& colours = frame.Colours;
        if (!colours.TexturePoints.empty()) colours.TexturePoints.push_back({0.0f, 0.0f});
        if (!colours.VertexColours.empty()) colours.VertexColours.push_back({255, 255, 255, 255});
    }
}

void StandFrames(std::vector<MeshFrame>& frames, bool keepPlace) {
    if (!keepPlace) PlaceOnFloor(frames);
    KeepSizeSteady(frames);
}
