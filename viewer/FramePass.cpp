// The frame pass: what every paint of the GL area draws.

#include "korveldwarf.h"

#include <GL/gl.h>

void TfrmGL::WMPaint() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
