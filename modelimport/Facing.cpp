#include "Facing.h"

#include "ModelImport.h"

namespace {

float Component(const TVertex& v, int index) {
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

// The axis of a right-handed frame that completes front and up: our +X is front x up.
Axis RightOf(Facing f) {
    const int index = 3 - f.Up.Index - f.Front.Index;
    // x cross y = z and its cyclic turns are +1; the other order -1.
    const bool cyclic = (f.Front.Index + 1) % 3 == f.Up.Index;
    return {index, (cyclic ? 1.0f : -1.0f) * f.Front.Sign * f.Up.Sign};
}

// 0 - c rather than -c, so a coordinate of 0 stays 0 and is not written as "-0".
float Signed(float sign, float c) {
    return sign > 0.0f ? c : 0.0f - c;
}

TVertex Turned(const TVertex& v, Facing f, Axis right) {
    return {Signed(right.Sign, Component(v, right.Index)),
            Signed(f.Front.Sign, Component(v, f.Front.Index)),
            Signed(f.Up.Sign, Component(v, f.Up.Index))};
}

Axis Parsed(const std::string& text, const char* option) {
    Axis axis;
    if (!ParseAxis(text, axis))
        throw EImportError(std::string("--") + option + " \"" + text +
                           "\" is no axis; one of +x, -x, +y, -y, +z, -z");
    return axis;
}

} // namespace

bool ParseAxis(const std::string& text, Axis& axis) {
    std::string rest = text;
    float sign = 1.0f;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        sign = rest.front() == '-' ? -1.0f : 1.0f;
        rest.erase(0, 1);
    }
    if (rest.size() != 1 || rest[0] < 'x' || rest[0] > 'z') return false;
    axis = {rest[0] - 'x', sign};
    return true;
}

Facing ChooseFacing(Facing convention, const std::string& up, const std::string& front) {
    Facing f = convention;
    if (!up.empty()) f.Up = Parsed(up, "up");
    if (!front.empty()) f.Front = Parsed(front, "front");
    if (f.Up.Index != f.Front.Index) return f;
    if (!up.empty() && !front.empty())
        throw EImportError("--up " + up + " and --front " + front + " lie along one axis");
    // The convention turned by a quarter about the third axis, so that its up (or front)
    // lands on the one given: the other axis goes to the opposite of the old one.
    if (!up.empty())
        f.Front = {convention.Up.Index, -convention.Up.Sign * convention.Front.Sign * f.Up.Sign};
    else
        f.Up = {convention.Front.Index, -convention.Front.Sign * convention.Up.Sign * f.Front.Sign};
    return f;
}

void TurnToOurs(MeshFrame& frame, Facing facing) {
    const Axis right = RightOf(facing);
    for (std::vector<TVertex>* list : {&frame.Vertices, &frame.FaceNormals, &frame.VertexNormals})
        for (TVertex& v : *list)
            v = Turned(v, facing, right);
}

void TurnToOurs(std::vector<MeshFrame>& frames, Facing facing) {
    for (MeshFrame& frame : frames)
        TurnToOurs(frame, facing);
}

TVertex TurnFromOurs(const TVertex& v, Facing facing) {
    const Axis right = RightOf(facing);
    TVertex out{0.0f, 0.0f, 0.0f};
    float* c[3] = {&out.x, &out.y, &out.z};
    *c[right.Index] = Signed(right.Sign, v.x);
    *c[facing.Front.Index] = Signed(facing.Front.Sign, v.y);
    *c[facing.Up.Index] = Signed(facing.Up.Sign, v.z);
    return out;
}
