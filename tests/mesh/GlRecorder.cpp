/*
 * Defines GL entry points that append their arguments to one shared list, in call order, and draw
 * nothing. The two pointer calls add no entry: they only replace the array source that later draws
 * read, so they must come before glDrawArrays. Neither the list nor the sources are reset here, so
 * a test sees what earlier calls left unless it clears the list itself.
 */
#include "GlRecorder.h"

#include <cstring>

std::vector<GlCall>& RecordedGlCalls() {
    static std::vector<GlCall> calls;
    return calls;
}

namespace {

// An array set by glNormalPointer or glVertexPointer: three floats a corner.
struct ArraySource {
    const unsigned char* start = nullptr;
    GLsizei stride = 0;

    // A stride of 0 means tightly packed, a step of 12 bytes; with a stride of 24, index 2 is read
    // at byte 48. The index is widened before the multiplication so that a large offset does not
    // overflow an int, and memcpy puts no alignment demand on the source.
    std::array<GLfloat, 3> At(GLint index) const {
        std::array<GLfloat, 3> value{};
        const GLsizei step = stride ? stride : static_cast<GLsizei>(sizeof value);
        std::memcpy(value.data(), start + static_cast<std::ptrdiff_t>(index) * step, sizeof value);
        return value;
    }
};

ArraySource normalArray, vertexArray;

} // namespace

extern "C" {

void GLAPIENTRY glBegin(GLenum mode) {
    RecordedGlCalls().push_back({.kind = GlCall::Begin, .mode = mode});
}

void GLAPIENTRY glEnd() {
    RecordedGlCalls().push_back({.kind = GlCall::End});
}

void GLAPIENTRY glNormal3fv(const GLfloat* v) {
    RecordedGlCalls().push_back(
        {.kind = GlCall::Normal, .array = v, .x = v[0], .y = v[1], .z = v[2]});
}

void GLAPIENTRY glVertex3fv(const GLfloat* v) {
    RecordedGlCalls().push_back(
        {.kind = GlCall::Vertex, .array = v, .x = v[0], .y = v[1], .z = v[2]});
}

void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) {
    RecordedGlCalls().push_back({.kind = GlCall::Scale, .x = x, .y = y, .z = z});
}

void GLAPIENTRY glEnableClientState(GLenum array) {
    RecordedGlCalls().push_back({.kind = GlCall::EnableClientState, .mode = array});
}

void GLAPIENTRY glDisableClientState(GLenum array) {
    RecordedGlCalls().push_back({.kind = GlCall::DisableClientState, .mode = array});
}

void GLAPIENTRY glNormalPointer(GLenum, GLsizei stride, const GLvoid* pointer) {
    normalArray = {static_cast<const unsigned char*>(pointer), stride};
}

void GLAPIENTRY glVertexPointer(GLint, GLenum, GLsizei stride, const GLvoid* pointer) {
    vertexArray = {static_cast<const unsigned char*>(pointer), stride};
}

// The corners are copied now, since the caller may change or free its arrays after the draw. Both
// pointers must cover every index from first to first + count - 1; a count of 0 records a draw
// without corners.
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    GlCall call{.kind = GlCall::DrawArrays, .mode = mode};
    for (GLint i = first; i < first + count; ++i) {
        call.normals.push_back(normalArray.At(i));
        call.positions.push_back(vertexArray.At(i));
    }
    RecordedGlCalls().push_back(std::move(call));
}

void GLAPIENTRY glFlush() {
    RecordedGlCalls().push_back({.kind = GlCall::Flush});
}

void GLAPIENTRY glLightModeli(GLenum pname, GLint param) {
    RecordedGlCalls().push_back({.kind = GlCall::LightModel, .mode = pname, .value = param});
}
}
