#pragma once
// A recording stand-in for the GL functions the mesh classes call. Linked into the mesh
// tests and the fuzzer in place of libGL, it keeps every call with its arguments.

#include <GL/gl.h>
#include <vector>

struct GlCall {
    enum Kind { Begin, End, Normal, Vertex, Scale } kind;
    GLenum mode = 0;                // Begin
    const GLfloat* array = nullptr; // Normal, Vertex: the address handed over
    GLfloat x = 0, y = 0, z = 0;    // Normal, Vertex: the values there; Scale: its factors
};

std::vector<GlCall>& RecordedGlCalls();
