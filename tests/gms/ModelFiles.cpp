/*
 * Writes small model files in many formats for the tests, with shapes simple enough to work out an
 * import's result by hand. The binary writers append fields to a string with put, take their
 * offsets from the lengths gathered so far or from fixed record sizes, and pass the finished bytes
 * to writeBytes. The glTF writers gather their numbers in a GltfBuffer and must ask for its JSON
 * after the last add. WriteMd2 goes through WriteKeyframeMd2 and WritePlayer through WriteMd3.
 * Tests compare exact positions, names and times, so a changed number here changes what they must
 * expect.
 */
#include "ModelFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Replaces whatever stood at the path. Binary mode keeps line ends as they are, since one added
// byte would shift the offsets stored in the file.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush comes before the check, so a failed open, a failed write and a full disk all end
    // in the exception instead of a short file.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The argument's type sets how many bytes are written, so callers cast or brace their literals. A
// plain 0 takes four bytes where a 16-bit field wants two, and everything after it would shift.
template <class T> void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T)); // little-endian, as the formats want on this machine
    out.append(raw, sizeof(T));
}

// Three bytes make 24 bits, written as four digits of six bits, with = for digits that have no
// byte behind them. The two bytes 0 and 1 give n = 256 and so "AAE=".
std::string base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned comes first because char may be signed, and a byte of 128 or more
        // would then fill the upper bits with ones.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// One binary buffer and the accessors into it, each on its own buffer view.
class GltfBuffer {
public:
    // Appends the values and returns the accessor's index. `extra` goes into the accessor's
    // JSON as it is (min and max, which glTF wants for positions and key times).
    template <class T>
    int add(const std::vector<T>& values, int componentType, int count, const char* type,
            const std::string& extra = "") {
        // Pads to four bytes, as glTF wants a float accessor aligned to its component size. In the
        // animated morph file the three indices end at byte 78 and the key times start at 80. The
        // padding falls between views and belongs to neither.
        while (bytes_.size() % 4)
            bytes_ += '\0';
        const std::size_t offset = bytes_.size();
        // The element type of the vector must agree with componentType, and count is in elements
        // of the accessor's type, not in numbers: twelve floats are four VEC3.
        for (const T& v : values)
            put(bytes_, v);
        // A view and an accessor are added together, so one index serves for both lists.
        const int index = static_cast<int>(accessors_.size());
        views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                         ",\"byteLength\":" + std::to_string(bytes_.size() - offset) + "}");
        accessors_.push_back("{\"bufferView\":" + std::to_string(index) + ",\"componentType\":" +
                             std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                             ",\"type\":\"" + type + "\"" + extra + "}");
        return index;
    }

    // The document's "buffers", "bufferViews" and "accessors" members.
    std::string json() const {
        // byteLength is the count of raw bytes, not of base64 digits. The text has no comma at
        // either end, so the caller places it among the document's other members.
        std::string out = "\"buffers\":[{\"byteLength\":" + std::to_string(bytes_.size()) +
                          ",\"uri\":\"data:application/octet-stream;base64," + base64(bytes_) +
                          "\"}],\"bufferViews\":[" + joined(views_) + "],\"accessors\":[" +
                          joined(accessors_) + "]";
        return out;
    }

private:
    static std::string joined(const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& item : items)
            out += (out.empty() ? "" : ",") + item;
        return out;
    }

    std::string bytes_;
    std::vector<std::string> views_, accessors_;
};

// glTF's component type codes; each must go with a vector of float or of 16-bit unsigned values.
constexpr int kFloat = 5126, kUnsignedShort = 5123;

} // namespace

// Coordinates are written with six decimals, so anything finer is lost.
void WriteObj(const std::string& path, const std::vector<TVertex>& vertices,
              const std::vector<TFace>& faces) {
    std::string text;
    for (const TVertex& v : vertices)
        text += "v " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) +
                "\n";
    // OBJ counts vertices from 1, so the face {0, 1, 2} becomes "f 1 2 3".
    for (const TFace& f : faces)
        text += "f " + std::to_string(f.a + 1) + " " + std::to_string(f.b + 1) + " " +
                std::to_string(f.c + 1) + "\n";
    writeBytes(path, text);
}

// Needs at least one frame, and each frame must have as many corners as the first, whose size goes
// into the header. Corner numbers are stored in 16 bits.
void WriteKeyframeMd2(const std::string& path, const std::vector<std::vector<TVertex>>& frames,
                      const std::vector<TFace>& faces) {
    const auto vertexCount = static_cast<std::int32_t>(frames.front().size());
    const auto faceCount = static_cast<std::int32_t>(faces.size());
    const auto frameCount = static_cast<std::int32_t>(frames.size());
    // Four bytes of magic and the sixteen 32-bit fields written at the end.
    constexpr std::int32_t kHeader = 68;
    // Six floats of scale and translate and a name of 16 bytes make 40; a corner takes three
    // coordinate bytes and a normal index. Three corners give 52.
    const std::int32_t frameSize = 40 + 4 * vertexCount;
    std::string body;
    const std::int32_t texCoords = kHeader;
    for (const std::int16_t st : {0, 0})
        put(body, st);
    // Offsets count from the start of the file, so the header's size is added although the header
    // is written last. For WriteMd2 with five frames the triangles start at 72, the frames at 84,
    // the commands at 344, and the file ends at 348.
    const std::int32_t triangles = kHeader + static_cast<std::int32_t>(body.size());
    for (const TFace& f : faces) {
        for (const std::int32_t corner : {f.a, f.b, f.c})
            put(body, static_cast<std::int16_t>(corner));
        for (int k = 0; k < 3; ++k) // every corner on the one texture coordinate
            put(body, std::int16_t{0});
    }
    const std::int32_t frameStart = kHeader + static_cast<std::int32_t>(body.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Each frame's corners as bytes over its own box: scale and translate per frame, the
        // scale 1 where the box fits in a byte, so whole numbers stay exact.
        std::array<float, 3> low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        // Reads the coordinates by index from x, so TVertex must keep x, y and z as adjacent
        // floats in that order.
        for (const TVertex& v : frames[k])
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], (&v.x)[a]);
                high[a] = std::max(high[a], (&v.x)[a]);
            }
        std::array<float, 3> scale{};
        for (int a = 0; a < 3; ++a) {
            // A side of 10 keeps the scale 1 and its corners exact; a side of 510 gets the scale 2
            // and corners rounded to steps of 2. A flat side also gets 1, so the division below
            // never meets a zero.
            scale[a] = high[a] - low[a] > 255.0f ? (high[a] - low[a]) / 255.0f : 1.0f;
            put(body, scale[a]);
        }
        // All three scales come before the three translations, which is why this is a loop of its
        // own.
        for (int a = 0; a < 3; ++a)
            put(body, low[a]);
        char name[16] = {};
        // The remainder keeps the name well inside its 16 bytes; names repeat after a thousand
        // frames.
        std::snprintf(name, sizeof name, "frame%d", static_cast<int>(k % 1000));
        body.append(name, sizeof name);
        for (const TVertex& v : frames[k]) {
            // The result runs from 0 to 255, and a reader gets the coordinate back as byte times
            // scale plus low.
            for (int a = 0; a < 3; ++a)
                body += static_cast<char>(std::lround(((&v.x)[a] - low[a]) / scale[a]));
            body += '\0'; // normal index
        }
    }
    // One empty GL command list: assimp wants every section to start inside the file.
    const std::int32_t commands = kHeader + static_cast<std::int32_t>(body.size());
    put(body, std::int32_t{0});
    const std::int32_t end = kHeader + static_cast<std::int32_t>(body.size());

    // The header comes last because it needs the offsets found above. There are no skins, so their
    // offset is just the header's end, which is also where the texture coordinates start.
    std::string file = "IDP2";
    for (const std::int32_t field :
         {8, 4, 4, frameSize, 0, vertexCount, 1, faceCount, 1, frameCount, kHeader, texCoords,
          triangles, frameStart, commands, end})
        put(file, field);
    writeBytes(path, file + body);
}

// Frame k is the same triangle lying flat at height k, so a corner's height tells which keyframe
// was read.
void WriteMd2(const std::string& path, int frames) {
    std::vector<std::vector<TVertex>> corners;
    for (int k = 0; k < frames; ++k) {
        const auto z = static_cast<float>(k);
        corners.push_back({{0, 0, z}, {10, 0, z}, {0, 10, z}});
    }
    WriteKeyframeMd2(path, corners, {{0, 1, 2}});
}

// The same triangle and lift as WriteMd2, so that the two imports can be compared corner by
// corner. The lift is stored in one byte, so frames past 255 would wrap to height 0.
void WriteMdl(const std::string& path, int frames) {
    constexpr std::int32_t kVertices = 3, kSkin = 8;
    std::string file = "IDPO";
    put(file, std::int32_t{6});
    // With scale 1 and translate 0 a stored byte is the coordinate itself.
    for (const float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f})
        put(file, v); // scale, translate, radius, eye position
    for (const std::int32_t field : {1, kSkin, kSkin, kVertices, 1, frames, 0, 0})
        put(file, field); // skins, skin size, vertices, triangles, frames, sync, flags
    put(file, 0.0f);
    put(file, std::int32_t{0}); // a single skin
    // One byte for each texel; the size must agree with the two skin sizes in the header, or the
    // reader would look for the next section in the wrong place.
    file += std::string(kSkin * kSkin, '\0');
    for (const std::int32_t st : {0, 0, 0, 0, 7, 0, 0, 0, 7}) // on seam, s, t
        put(file, st);
    for (const std::int32_t t : {1, 0, 1, 2}) // faces front, corners
        put(file, t);
    for (int k = 0; k < frames; ++k) {
        put(file, std::int32_t{0}); // a simple frame
        // The frame's box, lowest corner then highest, each padded to four bytes like a vertex.
        // Both heights are k because the triangle is flat.
        const std::uint8_t bounds[8] = {0,  0,  static_cast<std::uint8_t>(k), 0,
                                        10, 10, static_cast<std::uint8_t>(k), 0};
        file.append(reinterpret_cast<const char*>(bounds), sizeof bounds);
        char name[16] = {};
        std::snprintf(name, sizeof name, "frame%d", k);
        file.append(name, sizeof name);
        const auto z = static_cast<std::uint8_t>(k);
        for (const auto& corner : {std::array<std::uint8_t, 3>{0, 0, z}, {10, 0, z}, {0, 10, z}}) {
            file.append(reinterpret_cast<const char*>(corner.data()), 3);
            file += '\0'; // normal index
        }
    }
    writeBytes(path, file);
}

// A strip one wide and two high on a root joint at the origin and a tip joint at (0, 1, 0), which
// turns a quarter about Z in one second. The lower corner follows the root, the two upper ones the
// tip, and the middle one half of each, so blending can be told from following a single joint.
void WriteTwoBoneGltf(const std::string& path) {
    GltfBuffer buffer;
    const int positions = buffer.add(std::vector<float>{1, 0, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0}, kFloat,
                                     4, "VEC3", ",\"min\":[0,0,0],\"max\":[1,2,0]");
    // Four joints a vertex, as places in the skin's joint list and not node numbers: 0 is the
    // root, node 1, and 1 is the tip, node 2.
    const int joints =
        buffer.add(std::vector<std::uint16_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                   kUnsignedShort, 4, "VEC4");
    // Each vertex's four weights add up to 1; unused slots name joint 0 with weight 0.
    const int weights =
        buffer.add(std::vector<float>{1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, kFloat,
                   4, "VEC4");
    const int indices =
        buffer.add(std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}, kUnsignedShort, 6, "SCALAR");
    // Column-major: the root's is the identity, the tip's moves (0, 1, 0) back to the origin.
    const int inverseBinds =
        buffer.add(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                   kFloat, 2, "MAT4");
    const int times =
        buffer.add(std::vector<float>{0, 1}, kFloat, 2, "SCALAR", ",\"min\":[0],\"max\":[1]");
    // A quaternion holds the sine and cosine of half the angle: 45 degrees here for a turn of 90.
    // Halfway through the second the tip stands at 45 degrees.
    const float half = 0.70710678f;
    const int turns =
        buffer.add(std::vector<float>{0, 0, 0, 1, 0, 0, half, half}, kFloat, 2, "VEC4");
    const auto n = [](int i) { return std::to_string(i); };
    // Node numbers are fixed in the text: 0 the strip, 1 the root, 2 the tip. The skin, the root's
    // child and the channel's target all rely on that order.
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],"
        "\"nodes\":[{\"name\":\"strip\",\"mesh\":0,\"skin\":0},"
        "{\"name\":\"root\",\"children\":[2]},"
        "{\"name\":\"tip\",\"translation\":[0,1,0]}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
        n(positions) + ",\"JOINTS_0\":" + n(joints) + ",\"WEIGHTS_0\":" + n(weights) +
        "},\"indices\":" + n(indices) +
        "}]}],"
        "\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" +
        n(inverseBinds) +
        "}],"
        "\"animations\":[{\"name\":\"bend\",\"samplers\":[{\"input\":" +
        n(times) + ",\"output\":" + n(turns) +
        ",\"interpolation\":\"LINEAR\"}],"
        "\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"rotation\"}}]}]," +
        buffer.json() + "}";
    writeBytes(path, json);
}

// A tube as tall as its number of bones, with a joint at each whole height from 0. It needs at
// least two rings, since the height is divided by rings - 1, and at least one bone.
void WriteSkinnedTube(const std::string& path, int rings, int segments, int bones, float seconds) {
    std::vector<float> positions, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
    for (int r = 0; r < rings; ++r) {
        const float y =
            static_cast<float>(bones) * static_cast<float>(r) / static_cast<float>(rings - 1);
        // With 4 bones and 9 rings, ring 3 is at height 1.5 and hangs half on joint 1 and half on
        // joint 2. The top ring is at 4, where no joint stands, so it is held to joint 3 with a
        // share of 1.
        const int below = std::min(static_cast<int>(y), bones - 1);
        const float share = std::clamp(y - static_cast<float>(below), 0.0f, 1.0f);
        // Above the last joint both slots name that joint, and the two weights still add up to 1.
        const int above = std::min(below + 1, bones - 1);
        for (int s = 0; s < segments; ++s) {
            // The last segment stops short of the full turn, so no vertex is doubled at the seam.
            const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            positions.insert(positions.end(), {0.3f * std::cos(a), y, 0.3f * std::sin(a)});
            joints.insert(joints.end(), {static_cast<std::uint16_t>(below),
                                         static_cast<std::uint16_t>(above), 0, 0});
            weights.insert(weights.end(), {1.0f - share, share, 0.0f, 0.0f});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The remainder closes the ring: with 4 segments, at(1, 4) is vertex 4, the first of
            // ring 1.
            const auto at = [segments](int ring, int seg) {
                return static_cast<std::uint32_t>(ring * segments + seg % segments);
            };
            // Two triangles for each quad between neighbouring rings, 6 * segments * (rings - 1)
            // indices in all.
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
        }
    std::vector<float> inverseBinds, times{0, seconds / 2, seconds}, turns;
    const float s15 = 0.25881905f, c15 = 0.96592583f; // half of 30 degrees
    // Bone b rests at height b, since each child stands one above its parent; its inverse bind
    // moves it back down by b, so the rest pose leaves the tube as it is.
    for (int b = 0; b < bones; ++b) {
        inverseBinds.insert(inverseBinds.end(),
                            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -static_cast<float>(b), 0, 1});
    }
    // Rest, 30 degrees about Z, rest again, so the clip ends where it began. Turns add up along
    // the chain: at the middle key bone b stands at 30 * (b + 1) degrees.
    turns = {0, 0, 0, 1, 0, 0, s15, c15, 0, 0, 0, 1};

    GltfBuffer buffer;
    const int vertexCount = rings * segments;
    const std::string top = std::to_string(bones);
    // The bounds repeat the radius 0.3 and the height worked out above and must change with them.
    const int p = buffer.add(positions, kFloat, vertexCount, "VEC3",
                             ",\"min\":[-0.3,0,-0.3],\"max\":[0.3," + top + ",0.3]");
    const int j = buffer.add(joints, kUnsignedShort, vertexCount, "VEC4");
    const int w = buffer.add(weights, kFloat, vertexCount, "VEC4");
    // 5125 is glTF's unsigned 32-bit type, matching the vector, so the tube may have more than
    // 65,535 vertices.
    const int i = buffer.add(indices, 5125, static_cast<int>(indices.size()), "SCALAR");
    const int ib = buffer.add(inverseBinds, kFloat, bones, "MAT4");
    const int t = buffer.add(times, kFloat, 3, "SCALAR",
                             ",\"min\":[0],\"max\":[" + std::to_string(seconds) + "]");
    const int q = buffer.add(turns, kFloat, 3, "VEC4");
    const auto n = [](int k) { return std::to_string(k); };
    // Node 0 is the tube; nodes 1 .. bones the chain, each the child of the one before.
    std::string nodes = "{\"name\":\"tube\",\"mesh\":0,\"skin\":0}", jointList, samplers, channels;
    // Bone b is node b + 1, so its child is node b + 2. The first bone has no translation and the
    // last no child.
    for (int b = 0; b < bones; ++b) {
        nodes += ",{\"name\":\"bone" + n(b) + "\"" + (b > 0 ? ",\"translation\":[0,1,0]" : "") +
                 (b + 1 < bones ? ",\"children\":[" + n(b + 2) + "]" : "") + "}";
        jointList += (b ? "," : "") + n(b + 1);
        // A sampler for each bone, all reading the same times and turns. With no interpolation
        // given, glTF takes it as linear.
        samplers += std::string(b ? "," : "") + "{\"input\":" + n(t) + ",\"output\":" + n(q) + "}";
        channels += std::string(b ? "," : "") + "{\"sampler\":" + n(b) +
                    ",\"target\":{\"node\":" + n(b + 1) + ",\"path\":\"rotation\"}}";
    }
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],"
        "\"nodes\":[" +
        nodes +
        "],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
        n(p) + ",\"JOINTS_0\":" + n(j) + ",\"WEIGHTS_0\":" + n(w) + "},\"indices\":" + n(i) +
        "}]}],"
        "\"skins\":[{\"joints\":[" +
        jointList + "],\"inverseBindMatrices\":" + n(ib) +
        "}],"
        "\"animations\":[{\"name\":\"sway\",\"samplers\":[" +
        samplers + "],\"channels\":[" + channels + "]}]," + buffer.json() + "}";
    writeBytes(path, json);
}

// A triangle whose third corner the target moves along Z. The weight is the mesh's default; when
// animated, a clip also drives it from 0 to 1 in one second.
void WriteMorphGltf(const std::string& path, float weight, bool animated) {
    GltfBuffer buffer;
    const int positions = buffer.add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, kFloat, 3,
                                     "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]");
    // A target holds offsets from the base positions, not positions: at weight 0.5 the corner (0,
    // 1, 0) moves by (0, 0, 1).
    const int moves = buffer.add(std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 2}, kFloat, 3, "VEC3",
                                 ",\"min\":[0,0,0],\"max\":[0,0,2]");
    const int indices =
        buffer.add(std::vector<std::uint16_t>{0, 1, 2}, kUnsignedShort, 3, "SCALAR");
    const auto n = [](int i) { return std::to_string(i); };
    std::string animation;
    if (animated) {
        const int times =
            buffer.add(std::vector<float>{0, 1}, kFloat, 2, "SCALAR", ",\"min\":[0],\"max\":[1]");
        // One value a key, because the mesh has one target; a second target would need two.
        const int values = buffer.add(std::vector<float>{0, 1}, kFloat, 2, "SCALAR");
        // Ends in a comma because it goes in front of "nodes"; without animation the string stays
        // empty and the JSON remains valid.
        animation =
            "\"animations\":[{\"name\":\"grow\",\"samplers\":[{\"input\":" + n(times) +
            ",\"output\":" + n(values) +
            ",\"interpolation\":\"LINEAR\"}],"
            "\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"weights\"}}]}],";
    }
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}]," + animation +
        "\"nodes\":[{\"name\":\"shape\",\"mesh\":0}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" +
        n(positions) + "},\"indices\":" + n(indices) + ",\"targets\":[{\"POSITION\":" + n(moves) +
        "}]}],"
        "\"weights\":[" +
        std::to_string(weight) + "]}]," + buffer.json() + "}";
    writeBytes(path, json);
}

// The fixture needs at least one frame, frames of equal size, and for each tag an origin per
// frame. A tag's axes may be left empty and are otherwise one set per frame.
void WriteMd3(const std::string& path, const Md3Fixture& fixture) {
    // File header: magic, version, a name of 64 and nine fields. Surface header: magic, a name of
    // 64 and ten fields. Both come to 108 bytes.
    constexpr std::int32_t kHeader = 108, kSurfaceHeader = 108;
    const auto frames = static_cast<std::int32_t>(fixture.Frames.size());
    const auto tags = static_cast<std::int32_t>(fixture.Tags.size());
    const auto vertices = static_cast<std::int32_t>(fixture.Frames.front().size());
    const auto triangles = static_cast<std::int32_t>(fixture.Faces.size());
    // Writes a field of fixed size, cutting the text to leave at least one zero at its end.
    const auto name = [](std::string& out, const std::string& text, std::size_t size) {
        std::string field(size, '\0');
        field.replace(0, std::min(text.size(), size - 1), text.substr(0, size - 1));
        out += field;
    };
    const auto vector = [](std::string& out, const TVertex& v) {
        put(out, v.x);
        put(out, v.y);
        put(out, v.z);
    };

    std::string body;
    const std::int32_t frameTable = kHeader;
    for (std::int32_t k = 0; k < frames; ++k) {
        for (int i = 0; i < 3; ++i)
            vector(body, {0, 0, 0}); // bounds and origin: unused by readers of the shape
        put(body, 0.0f);
        name(body, "frame" + std::to_string(k), 16);
    }
    const std::int32_t tagTable = kHeader + static_cast<std::int32_t>(body.size());
    // Tags go frame by frame, all tags of frame 0 first, so the frame is the outer loop.
    for (std::int32_t k = 0; k < frames; ++k)
        for (const Md3FixtureTag& tag : fixture.Tags) {
            name(body, tag.Name, 64);
            vector(body, tag.Origins[static_cast<std::size_t>(k)]);
            // Without axes of its own a tag stands unturned.
            const std::array<TVertex, 3> own = {TVertex{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (const TVertex& axis :
                 tag.Axes.empty() ? own : tag.Axes[static_cast<std::size_t>(k)])
                vector(body, axis);
        }
    const std::int32_t surfaceStart = kHeader + static_cast<std::int32_t>(body.size());

    const std::int32_t shaders = fixture.Shader ? 1 : 0;
    // Offsets inside a surface count from the surface's start, not the file's. A triangle takes 12
    // bytes, a shader 68, a texture coordinate 8 and a position 8 per frame. The player's head,
    // with 4 corners, 4 faces, one frame and no shader, has its texture coordinates at 156, its
    // positions at 188 and its end at 220.
    const std::int32_t triangleTable = kSurfaceHeader;
    const std::int32_t shaderTable = triangleTable + 12 * triangles;
    const std::int32_t texCoordTable = shaderTable + 68 * shaders;
    const std::int32_t positionTable = texCoordTable + 8 * vertices;
    const std::int32_t surfaceEnd = positionTable + 8 * vertices * frames;
    std::string surface = "IDP3";
    name(surface, "body", 64);
    for (const std::int32_t field : {0, frames, shaders, vertices, triangles, triangleTable,
                                     shaderTable, texCoordTable, positionTable, surfaceEnd})
        put(surface, field);
    for (const TFace& f : fixture.Faces)
        for (const std::int32_t corner : {f.a, f.b, f.c})
            put(surface, corner);
    // Must write just as many records as the count above says, or the tables after it would not be
    // at their offsets.
    if (fixture.Shader) {
        name(surface, "models/players/ours/skin.tga", 64);
        put(surface, std::int32_t{0});
    }
    for (std::int32_t v = 0; v < vertices; ++v) {
        put(surface, 0.0f);
        put(surface, 0.0f);
    }
    for (const std::vector<TVertex>& frame : fixture.Frames)
        for (const TVertex& p : frame) {
            // Positions are 16-bit steps of 1/64: 10 is stored as 640, and coordinates must stay
            // below 512 in size.
            for (const float c : {p.x, p.y, p.z})
                put(surface, static_cast<std::int16_t>(std::lround(c * 64.0f)));
            put(surface, std::int16_t{0}); // the packed normal, which readers recompute
        }
    body += surface;

    std::string file = "IDP3";
    put(file, std::int32_t{15});
    name(file, "ours", 64);
    for (const std::int32_t field : {0, frames, tags, 1, 0, frameTable, tagTable, surfaceStart,
                                     kHeader + static_cast<std::int32_t>(body.size())})
        put(file, field);
    writeBytes(path, file + body);
}

namespace {

// A tetrahedron with its first corner at `first`, `size` across, wound as MD3 files are.
std::vector<TVertex> tetrahedron(TVertex first, float size) {
    // The first corner points along +X and the others lie `size` behind it: (1, 0, 0) with size 1
    // gives (0, 1, 0), (0, -1, 0) and (0, 0, 1).
    return {first,
            {first.x - size, first.y + size, first.z},
            {first.x - size, first.y - size, first.z},
            {first.x - size, first.y, first.z + size}};
}
const std::vector<TFace> kTetrahedronFaces = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};

} // namespace

// Writes legs, torso and head as three MD3 files and the animation.cfg that tells which keyframes
// each animation plays. The legs' tag_torso carries the torso and the torso's tag_head the head.
// Each keyframe is moved by its own number, along X for the legs and Y for the torso, so a
// position shows which keyframe of each was used.
void WritePlayer(const std::string& folder) {
    Md3Fixture lower{{}, kTetrahedronFaces, {{"tag_torso", {}, {}}}, true};
    // Nine keyframes, because LEGS_IDLE reaches up to 8. The torso's tag climbs by one with each.
    for (int k = 0; k < 9; ++k) {
        lower.Frames.push_back(tetrahedron({static_cast<float>(k), 0, 0}, 2));
        lower.Tags[0].Origins.push_back({0, 0, 10.0f + k});
        // Keyframe 4 is the second of LEGS_WALK, so a torso that ignores the tag's axes goes wrong
        // within that animation.
        const bool turned = k == 4; // a quarter about Z: x to y, y to -x
        lower.Tags[0].Axes.push_back(
            turned ? std::array<TVertex, 3>{TVertex{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}
                   : std::array<TVertex, 3>{TVertex{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    }
    Md3Fixture upper{{}, kTetrahedronFaces, {{"tag_head", {}, {}}, {"tag_weapon", {}, {}}}, false};
    // Seven keyframes, because TORSO_STAND reaches up to 6. The tags get no axes and so stay
    // unturned.
    for (int j = 0; j < 7; ++j) {
        upper.Frames.push_back(tetrahedron({0, static_cast<float>(j), 0}, 3));
        upper.Tags[0].Origins.push_back({0, 0, 5});
        upper.Tags[1].Origins.push_back({2, -2, 1});
    }
    const Md3Fixture head{
        {tetrahedron({1, 0, 0}, 1)}, kTetrahedronFaces, {{"tag_head", {{0, 0, 0}}, {}}}, false};
    WriteMd3(folder + "/lower.md3", lower);
    WriteMd3(folder + "/upper.md3", upper);
    WriteMd3(folder + "/head.md3", head);

    std::string config = "// a player of the tests\nsex m\nfootsteps normal\n";
    // One line of the config: first keyframe, count, looping count, frames a second, and the name
    // as a trailing comment.
    const auto range = [&config](int first, int count, int looping, int fps, const char* name) {
        config += std::to_string(first) + "\t" + std::to_string(count) + "\t" +
                  std::to_string(looping) + "\t" + std::to_string(fps) + "\t// " + name + "\n";
    };
    // The order of these calls is the animations' numbering, which tests rely on.
    for (const char* both :
         {"BOTH_DEATH1", "BOTH_DEAD1", "BOTH_DEATH2", "BOTH_DEAD2", "BOTH_DEATH3", "BOTH_DEAD3"})
        range(0, 2, 0, 10, both);
    range(2, 2, 0, 10, "TORSO_GESTURE");
    for (const char* torso : {"TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP", "TORSO_RAISE"})
        range(4, 1, 0, 10, torso);
    range(5, 2, 2, 10, "TORSO_STAND");
    range(4, 1, 0, 10, "TORSO_STAND2");
    range(7, 1, 0, 10, "LEGS_WALKCR"); // the legs' keyframe 2: 7 - (7 - 2)
    // Less the 5 by which the file's leg numbers run ahead, these are the legs' keyframes 3 to 6,
    // a fifth of a second at 20 a second.
    range(8, 4, 4, 20, "LEGS_WALK");
    for (const char* legs : {"LEGS_RUN", "LEGS_BACK", "LEGS_SWIM", "LEGS_JUMP", "LEGS_LAND",
                             "LEGS_JUMPB", "LEGS_LANDB"})
        range(7, 1, 0, 10, legs);
    // The legs' keyframes 7 and 8, the last two that lower.md3 holds.
    range(12, 2, 2, 10, "LEGS_IDLE");
    range(7, 1, 0, 10, "LEGS_IDLECR");
    range(7, 1, 0, 10, "LEGS_TURN");
    writeBytes(folder + "/animation.cfg", config);
}

void WriteShapeKeyFbx(const std::string& path, int percent) {
    // A triangle and one shape key that moves corner 2 by 2 along Z, with `percent` as the key's
    // stored strength. The -3 closes the polygon and stands for corner 2, as FBX writes the last
    // index as -(index + 1). The connections lead from the shape to its channel, the blend shape,
    // the geometry, the model and the root; a broken link would leave the key without effect.
    writeBytes(path, R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
Objects:  {
	Geometry: 100, "Geometry::triangle", "Mesh" {
		Vertices: *9 {
			a: 0,0,0,1,0,0,0,1,0
		}
		PolygonVertexIndex: *3 {
			a: 0,1,-3
		}
		GeometryVersion: 124
	}
	Geometry: 101, "Geometry::key", "Shape" {
		Version: 100
		Indexes: *1 {
			a: 2
		}
		Vertices: *3 {
			a: 0,0,2
		}
		Normals: *3 {
			a: 0,0,0
		}
	}
	Model: 200, "Model::triangle", "Mesh" {
		Version: 232
	}
	Deformer: 300, "Deformer::shapes", "BlendShape" {
		Version: 100
	}
	Deformer: 301, "SubDeformer::key", "BlendShapeChannel" {
		Version: 100
		DeformPercent: )" +
                         std::to_string(percent) + R"(
		FullWeights: *1 {
			a: 100
		}
	}
}
Connections:  {
	C: "OO",200,0
	C: "OO",100,200
	C: "OO",300,100
	C: "OO",301,300
	C: "OO",101,301
}
)");
}

namespace {

// A B3D chunk: its tag, the length of what follows, then that.
std::string b3dChunk(const char* tag, const std::string& content) {
    // The length counts the content without the tag and the length itself. As chunks nest, an
    // inner one must be complete before it is wrapped.
    std::string chunk(tag, 4);
    put(chunk, static_cast<std::int32_t>(content.size()));
    return chunk + content;
}

// A node's name, position, scale and rotation (w first), at rest.
std::string b3dNodeHeader(const char* name) {
    // The extra byte is the zero that ends the name in the file.
    std::string header(name, std::strlen(name) + 1);
    for (const float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        put(header, f);
    return header;
}

} // namespace

// `frames` is the length the animation claims and `keys` the number of keys, at ticks 1 to `keys`;
// more keys than frames gives a key past the end. Key k puts the bone at height k, and the third
// corner, 1 above it, at k + 1.
void WriteB3d(const std::string& path, int frames, int keys) {
    std::string vertices;
    for (const std::int32_t field : {0, 0, 0}) // no normals or colours, no texture coordinates
        put(vertices, field);
    for (const float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        put(vertices, f);
    std::string triangles;
    // No brush, then the triangle's three corners.
    for (const std::int32_t field : {-1, 0, 1, 2})
        put(triangles, field);
    std::string mesh;
    put(mesh, std::int32_t{-1});
    mesh += b3dChunk("VRTS", vertices) + b3dChunk("TRIS", triangles);

    std::string weights;
    // The bone holds vertex 2 alone, with full weight, so the other two corners stay still.
    put(weights, std::int32_t{2});
    put(weights, 1.0f);
    std::string keyList;
    put(keyList, std::int32_t{1}); // positions only
    for (int k = 1; k <= keys; ++k) {
        put(keyList, std::int32_t{k});
        for (const float f : {0.0f, static_cast<float>(k), 0.0f})
            put(keyList, f);
    }
    const std::string bone =
        b3dNodeHeader("tip") + b3dChunk("BONE", weights) + b3dChunk("KEYS", keyList);

    std::string animation;
    // Flags, length in frames, then 10 frames a second.
    put(animation, std::int32_t{0});
    put(animation, std::int32_t{frames});
    put(animation, 10.0f);
    const std::string root = b3dNodeHeader("root") + b3dChunk("MESH", mesh) +
                             b3dChunk("NODE", bone) + b3dChunk("ANIM", animation);
    std::string version;
    put(version, std::int32_t{1});
    writeBytes(path, b3dChunk("BB3D", version + b3dChunk("NODE", root)));
}

// Writes one mesh file and an animation file for each name given; an empty list leaves the mesh
// alone.
void WriteMd5(const std::string& folder, const std::string& name,
              const std::vector<std::string>& animations) {
    // Each vertex has a single weight, so its place is its joint plus the weight's position.
    // Vertex 4 is the nose at (1, 0, 1), pointing along +X, and vertex 3 sits on the joint "top"
    // at (0, 0, 2). The counts in the text must match the lists below them.
    writeBytes(folder + "/" + name + ".md5mesh", R"(MD5Version 10
commandline ""

numJoints 2
numMeshes 1

joints {
	"origin"	-1 ( 0 0 0 ) ( 0 0 0 )
	"top"	0 ( 0 0 2 ) ( 0 0 0 )
}

mesh {
	shader "figure"
	numverts 5
	vert 0 ( 0 0 ) 0 1
	vert 1 ( 0 0 ) 1 1
	vert 2 ( 0 0 ) 2 1
	vert 3 ( 0 0 ) 3 1
	vert 4 ( 0 0 ) 4 1
	numtris 4
	tri 0 0 1 3
	tri 1 1 2 3
	tri 2 2 0 3
	tri 3 4 3 0
	numweights 5
	weight 0 0 1 ( 0 0 0 )
	weight 1 0 1 ( -1 -1 0 )
	weight 2 0 1 ( -1 1 0 )
	weight 3 1 1 ( 0 0 0 )
	weight 4 0 1 ( 1 0 1 )
}
)");
    // An empty name gives figure.md5anim and "walk" gives figure_walk.md5anim, for a model called
    // figure. The contents are the same: the flag 4 lets the one animated number replace the top
    // joint's Z, which goes from 2 to 3 over two frames.
    for (const std::string& animation : animations)
        writeBytes(folder + "/" + name + (animation.empty() ? "" : "_" + animation) + ".md5anim",
                   R"(MD5Version 10
commandline ""

numFrames 2
numJoints 2
frameRate 10
numAnimatedComponents 1

hierarchy {
	"origin"	-1 0 0
	"top"	0 4 0
}

bounds {
	( -1 -1 0 ) ( 1 1 2 )
	( -1 -1 0 ) ( 1 1 3 )
}

baseframe {
	( 0 0 0 ) ( 0 0 0 )
	( 0 0 2 ) ( 0 0 0 )
}

frame 0 {
	2
}

frame 1 {
	3
}
)");
}

void WriteZUpFbx(const std::string& path) {
    // Up is axis 2, Z, and front is axis 1 with sign -1, so the file faces -Y. The third corner at
    // (0, 0, 2) is the one that shows whether these settings were followed: read rightly, the
    // model is 2 high.
    writeBytes(path, R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",2
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",1
		P: "FrontAxisSign", "int", "Integer", "",-1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
	}
}
Objects:  {
	Geometry: 100, "Geometry::triangle", "Mesh" {
		Vertices: *9 {
			a: 0,0,0,1,0,0,0,0,2
		}
		PolygonVertexIndex: *3 {
			a: 0,1,-3
		}
		GeometryVersion: 124
	}
	Model: 200, "Model::triangle", "Mesh" {
		Version: 232
	}
}
Connections:  {
	C: "OO",200,0
	C: "OO",100,200
}
)");
}

// An upright square, 2 wide and 2 high, in the plane X = 0, as one mesh with one material and
// positions alone.
void WriteIqm(const std::string& path) {
    // The length is given because the text begins with a zero, where a plain literal would end.
    // The material's name starts at offset 1.
    const std::string text("\0skin.png\0\0\0", 12); // the mesh's name "", its material
    const float corners[4][3] = {{0, -1, 0}, {0, 1, 0}, {0, 1, 2}, {0, -1, 2}};
    const std::uint32_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // The header is 16 bytes of magic and 27 fields, 124 in all. The sections follow without gaps,
    // at 136, 160, 180 and 228, up to a size of 252; they must be written below in this same
    // order.
    const std::uint32_t ofsText = 124, ofsMesh = ofsText + 12, ofsArray = ofsMesh + 24,
                        ofsCorners = ofsArray + 20, ofsTriangles = ofsCorners + sizeof corners,
                        size = ofsTriangles + sizeof triangles;
    std::string file("INTERQUAKEMODEL\0", 16);
    // Fields left at zero declare their sections absent.
    std::uint32_t fields[27] = {};
    fields[0] = 2; // version
    fields[1] = size;
    fields[3] = 12, fields[4] = ofsText;
    fields[5] = 1, fields[6] = ofsMesh;
    fields[7] = 1, fields[8] = 4, fields[9] = ofsArray;
    fields[10] = 2, fields[11] = ofsTriangles;
    for (const std::uint32_t field : fields)
        put(file, field);
    file += text;
    for (const std::uint32_t field :
         {0u, 1u, 0u, 4u, 0u, 2u}) // name, material, vertices, triangles
        put(file, field);
    for (const std::uint32_t field : {0u, 0u, 7u, 3u, ofsCorners}) // positions, floats of 3
        put(file, field);
    for (const auto& corner : corners)
        for (const float c : corner)
            put(file, c);
    for (const auto& triangle : triangles)
        for (const std::uint32_t v : triangle)
            put(file, v);
    writeBytes(path, file);
}

// One animation is counted and the mesh count stays zero, which is what the import must report; no
// animation record follows the header.
void WriteAnimationsOnlyIqm(const std::string& path) {
    std::string file("INTERQUAKEMODEL\0", 16);
    std::uint32_t fields[27] = {};
    fields[0] = 2;   // version
    fields[1] = 124; // the file's size: the header alone
    fields[17] = 1;  // animations
    for (const std::uint32_t field : fields)
        put(file, field);
    writeBytes(path, file);
}
