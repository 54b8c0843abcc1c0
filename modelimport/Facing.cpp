/*
 * Settles which axes of a model are up and front, and turns its vertices and normals between those
 * axes and ours. The axes come from a format's row in the table or from values the file states,
 * and ChosenAxes lays the user's options over either. Each route also gives a text of the rule
 * that held. The turns derive the third axis from up and front, so they rely on those two lying
 * along different axes, which StatedAxes and ChooseFacing check before giving a result.
 */
#include "Facing.h"

#include "FileNames.h"
#include "ModelImport.h"

namespace {

float Component(const TVertex& v, int index) {
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

// The axis of a right-handed frame that completes front and up: our +X is front x up.
Axis RightOf(Facing f) {
    // The indices 0, 1 and 2 sum to 3, so taking away the two in use leaves the third. With up and
    // front on one axis this would give a wrong or out-of-range index.
    const int index = 3 - f.Up.Index - f.Front.Index;
    // x cross y = z and its cyclic turns are +1; the other order -1.
    const bool cyclic = (f.Front.Index + 1) % 3 == f.Up.Index;
    // For Y up, facing +Z, the index is 0 and 2 to 1 is not cyclic, so right is -x and (1, 2, 3)
    // turns to (-1, 3, 2). The sign keeps the turn a rotation; a mirroring would reverse the
    // faces' winding.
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
    // Left unset until ParseAxis succeeds; a failure throws before it is read.
    Axis axis;
    if (!ParseAxis(text, axis))
        throw EImportError(std::string("--") + option + " \"" + text +
                           "\" is no axis; one of +x, -x, +y, -y, +z, -z");
    return axis;
}

// Each format whose files stand otherwise than assimp hands most over: `Ending` of the
// file's name (lower case) or its first four bytes.
struct FormatConvention {
    const char* Ending;
    const char* Magic;
    const char* Name;
    const char* Formats; // for the help's table; rows of one name after the first have none
    Facing Axes;
    bool TurnedOnReading;
};
// Searched from the top, the first match winning, so a name's ending in an early row beats the
// magic of a later one. MD2 has the axes of the other Quake rows but differs in TurnedOnReading.
const FormatConvention kConventions[] = {
    {".blend", nullptr, "Blender", "Blender (.blend)", {{2, 1.0f}, {1, -1.0f}}, false},
    {".md5mesh", nullptr, "MD5", "MD5 (.md5mesh)", kQuakeFacing, true},
    {".iqm", nullptr, "IQM", "IQM (.iqm)", kQuakeFacing, true},
    {nullptr, "IDP2", "the Quake family", "MD2, MD3, MDL, Quake III players", kQuakeFacing, true},
    {nullptr, "IDP3", "the Quake family", nullptr, kQuakeFacing, false},
    {nullptr, "IDPO", "the Quake family", nullptr, kQuakeFacing, false},
};

} // namespace

std::string AxesHelp() {
    std::string text =
        "Axes: GMS files are Z up, a figure facing +Y, as the viewer shows them. Import stands\n"
        "a model so by the axes its file states (FBX's GlobalSettings; COLLADA's up_axis,\n"
        "which assimp applies), else by its format's convention:\n";
    const auto row = [&text](const std::string& formats, Facing axes) {
        // Pads the formats to 34 columns, with one space at least for a longer text.
        text += "  " + formats + std::string(formats.size() < 34 ? 34 - formats.size() : 1, ' ') +
                AxesText(axes) + "\n";
    };
    for (const FormatConvention& c : kConventions)
        if (c.Formats) row(c.Formats, c.Axes);
    row("every other format", kAssimpFacing);
    return text +
           "glTF's convention, Y up facing +Z, is turned (x, y, z) -> (-x, z, y). --up and\n"
           "--front name a file's own axes where it breaks them, the other turning with the one\n"
           "given alone; 'gms info' tells which rule a model stands by; export turns back what\n"
           "import turned.";
}

FileAxes AxesOfFormat(const std::string& path, const std::string& magic) {
    for (const FormatConvention& c : kConventions)
        if ((c.Ending && NameEndsWith(path, c.Ending)) || (c.Magic && magic == c.Magic))
            return {c.Axes, c.TurnedOnReading, true,
                    std::string(c.Name) + "'s convention (" + AxesText(c.Axes) + ")"};
    return {kAssimpFacing, false, false, "assimp's convention (" + AxesText(kAssimpFacing) + ")"};
}

bool StatedAxes(int up, int upSign, int front, int frontSign, FileAxes& axes) {
    const auto valid = [](int index, int sign) {
        return index >= 0 && index <= 2 && (sign == 1 || sign == -1);
    };
    // Checked before the cast and the turn, as the numbers come from the file. Only the indices
    // are compared, so +Y up with -Y front is refused too; `axes` is then left as it was.
    if (!valid(up, upSign) || !valid(front, frontSign) || up == front) return false;
    const Facing stated{{up, static_cast<float>(upSign)}, {front, static_cast<float>(frontSign)}};
    axes = {stated, false, false, "the file's own axes (" + AxesText(stated) + ")"};
    return true;
}

std::string AxesText(Facing facing) {
    const auto name = [](Axis a) {
        return std::string(a.Sign < 0 ? "-" : "+") + static_cast<char>('X' + a.Index);
    };
    std::string up = name(facing.Up);
    // Only up loses its plus: "Z up, facing +X".
    if (up[0] == '+') up.erase(0, 1);
    return up + " up, facing " + name(facing.Front);
}

FileAxes ChosenAxes(const FileAxes& file, const std::string& up, const std::string& front) {
    if (up.empty() && front.empty()) return file;
    // The copy keeps TurnedOnReading, which tells how the frames were read and does not change
    // with the options.
    FileAxes chosen = file;
    chosen.Axes = ChooseFacing(file.Axes, up, front);
    chosen.ByRule = false;
    chosen.Rule = "--up and --front (" + AxesText(chosen.Axes) + ")";
    return chosen;
}

bool ParseAxis(const std::string& text, Axis& axis) {
    std::string rest = text;
    float sign = 1.0f;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        sign = rest.front() == '-' ? -1.0f : 1.0f;
        rest.erase(0, 1);
    }
    // Refuses an empty text, a lone sign and capitals, leaving `axis` untouched.
    if (rest.size() != 1 || rest[0] < 'x' || rest[0] > 'z') return false;
    axis = {rest[0] - 'x', sign};
    return true;
}

Facing ChooseFacing(Facing convention, const std::string& up, const std::string& front) {
    Facing f = convention;
    if (!up.empty()) f.Up = Parsed(up, "up");
    if (!front.empty()) f.Front = Parsed(front, "front");
    // Different axes need no more: --up -y on Y up, facing +Z keeps the front, and RightOf then
    // gives +x in place of -x.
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
    // The inverse of Turned: it writes to the places Turned reads from, with the same signs, so
    // (-1, 3, 2) goes back to (1, 2, 3) for Y up, facing +Z.
    TVertex out{0.0f, 0.0f, 0.0f};
    float* c[3] = {&out.x, &out.y, &out.z};
    *c[right.Index] = Signed(right.Sign, v.x);
    *c[facing.Front.Index] = Signed(facing.Front.Sign, v.y);
    *c[facing.Up.Index] = Signed(facing.Up.Sign, v.z);
    return out;
}
