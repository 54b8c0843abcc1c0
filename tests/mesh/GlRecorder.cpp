/*
 * GL calls made by drawing code are appended in order to one list shared by the whole process,
 * which grows until a caller empties it.
 */
#include "GlRecorder.h"

std::vector<GlCall>& RecordedGlCalls() {
    static std::vector<GlCall> calls;
    return calls;
}

extern "C" {

void GLAPIENTRY glBegin(GLenum mode) {
    RecordedGlCalls().push_back({GlCall::Begin, mode});
}

void GLAPIENTRY glEnd() {
    RecordedGlCalls().push_back({GlCall::End});
}

void GLAPIENTRY glNormal3fv(const GLfloat* v) {
    // Reads v at once, so later changes there leave x, y and z alone.
    RecordedGlCalls().push_back({GlCall::Normal, 0, v, v[0], v[1], v[2]});
}

void GLAPIENTRY glVertex3fv(const GLfloat* v) {
    RecordedGlCalls().push_back({GlCall::Vertex, 0, v, v[0], v[1], v[2]});
}

void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) {
    RecordedGlCalls().push_back({GlCall::Scale, 0, nullptr, x, y, z});
}
}
