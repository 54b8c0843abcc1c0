#pragma once
// The 12-byte elements of a mesh's arrays: three Singles, or three 0-based corner
// indices. The layout is fixed because drawing hands their addresses to OpenGL.

#include <cstdint>

struct TVertex {
    float x, y, z;
    bool operator==(const TVertex&) const = default;
};

struct TFace {
    std::int32_t a, b, c;
    bool operator==(const TFace&) const = default;
};

static_assert(sizeof(TVertex) == 12 && sizeof(TFace) == 12);
