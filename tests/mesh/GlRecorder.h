#pragma once
// A recording stand-in for the GL functions the mesh classes call. Linked into the mesh
// tests and the fuzzer in place of libGL, it keeps every call with its arguments; a draw
// of arrays keeps the corners it drew, read through the pointers set before it.

#include <GL/gl.h>
#include <array>
#include <vector>

struct GlCall {
    enum Kind {
        Begin,
        End,
        Normal,
        Vertex,
        Scale,
        EnableClientState,
        DisableClientState,
        DrawArrays,
        Flush,
        LightModel
    } kind;
    GLenum mode = 0;                // Begin, DrawArrays: the primitive; ClientState,
                                    // LightModel: the array or parameter
    const GLfloat* array = nullptr; // Normal, Vertex: the address handed over
    GLfloat x = 0, y = 0, z = 0;    // Normal, Vertex: the values there; Scale: its factors
    GLint value = 0;                // LightModel: the value set
    // DrawArrays: each corner's normal and position, in the order drawn.
    std::vector<std::array<GLfloat, 3>> normals{}, positions{};
};

std::vector<GlCall>& RecordedGlCalls();
