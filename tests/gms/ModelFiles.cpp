#include "ModelFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

template <class T> void put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T)); // little-endian, as the formats want on this machine
    out.append(raw, sizeof(T));
}

std::string base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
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
        while (bytes_.size() % 4)
            bytes_ += '\0';
        const std::size_t offset = bytes_.size();
        for (const T& v : values)
            put(bytes_, v);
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

constexpr int kFloat = 5126, kUnsignedShort = 5123;

} // namespace

void WriteObj(const std::string& path, const std::vector<TVertex>& vertices,
              const std::vector<TFace>& faces) {
    std::string text;
    for (const TVertex& v : vertices)
        text += "v " + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) +
                "\n";
    for (const TFace& f : faces)
        text += "f " + std::to_string(f.a + 1) + " " + std::to_string(f.b + 1) + " " +
                std::to_string(f.c + 1) + "\n";
    writeBytes(path, text);
}

void WriteKeyframeMd2(const std::string& path, const std::vector<std::vector<TVertex>>& frames,
                      const std::vector<TFace>& faces) {
    const auto vertexCount = static_cast<std::int32_t>(frames.front().size());
    const auto faceCount = static_cast<std::int32_t>(faces.size());
    const auto frameCount = static_cast<std::int32_t>(frames.size());
    constexpr std::int32_t kHeader = 68;
    const std::int32_t frameSize = 40 + 4 * vertexCount;
    std::string body;
    const std::int32_t texCoords = kHeader;
    for (const std::int16_t st : {0, 0})
        put(body, st);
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
        for (const TVertex& v : frames[k])
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], (&v.x)[a]);
                high[a] = std::max(high[a], (&v.x)[a]);
            }
        std::array<float, 3> scale{};
        for (int a = 0; a < 3; ++a) {
            scale[a] = high[a] - low[a] > 255.0f ? (high[a] - low[a]) / 255.0f : 1.0f;
            put(body, scale[a]);
        }
        for (int a = 0; a < 3; ++a)
            put(body, low[a]);
        char name[16] = {};
        std::snprintf(name, sizeof name, "frame%d", static_cast<int>(k % 1000));
        body.append(name, sizeof name);
        for (const TVertex& v : frames[k]) {
            for (int a = 0; a < 3; ++a)
                body += static_cast<char>(std::lround(((&v.x)[a] - low[a]) / scale[a]));
            body += '\0'; // normal index
        }
    }
    // One empty GL command list: assimp wants every section to start inside the file.
    const std::int32_t commands = kHeader + static_cast<std::int32_t>(body.size());
    put(body, std::int32_t{0});
    const std::int32_t end = kHeader + static_cast<std::int32_t>(body.size());

    std::string file = "IDP2";
    for (const std::int32_t field : {8, 4, 4, frameSize, 0, vertexCount, 1, faceCount, 1,
                                     frameCount, kHeader, texCoords, triangles, frameStart,
                                     commands, end})
        put(file, field);
    writeBytes(path, file + body);
}

void WriteMd2(const std::string& path, int frames) {
    std::vector<std::vector<TVertex>> corners;
    for (int k = 0; k < frames; ++k) {
        const auto z = static_cast<float>(k);
        corners.push_back({{0, 0, z}, {10, 0, z}, {0, 10, z}});
    }
    WriteKeyframeMd2(path, corners, {{0, 1, 2}});
}

void WriteTwoBoneGltf(const std::string& path) {
    GltfBuffer buffer;
    const int positions = buffer.add(std::vector<float>{1, 0, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0}, kFloat,
                                     4, "VEC3", ",\"min\":[0,0,0],\"max\":[1,2,0]");
    const int joints =
        buffer.add(std::vector<std::uint16_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                   kUnsignedShort, 4, "VEC4");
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
    const float half = 0.70710678f;
    const int turns =
        buffer.add(std::vector<float>{0, 0, 0, 1, 0, 0, half, half}, kFloat, 2, "VEC4");
    const auto n = [](int i) { return std::to_string(i); };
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

void WriteSkinnedTube(const std::string& path, int rings, int segments, int bones, float seconds) {
    std::vector<float> positions, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
    for (int r = 0; r < rings; ++r) {
        const float y =
            static_cast<float>(bones) * static_cast<float>(r) / static_cast<float>(rings - 1);
        const int below = std::min(static_cast<int>(y), bones - 1);
        const float share = std::clamp(y - static_cast<float>(below), 0.0f, 1.0f);
        const int above = std::min(below + 1, bones - 1);
        for (int s = 0; s < segments; ++s) {
            const float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            positions.insert(positions.end(), {0.3f * std::cos(a), y, 0.3f * std::sin(a)});
            joints.insert(joints.end(), {static_cast<std::uint16_t>(below),
                                         static_cast<std::uint16_t>(above), 0, 0});
            weights.insert(weights.end(), {1.0f - share, share, 0.0f, 0.0f});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto at = [segments](int ring, int seg) {
                return static_cast<std::uint32_t>(ring * segments + seg % segments);
            };
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
        }
    std::vector<float> inverseBinds, times{0, seconds / 2, seconds}, turns;
    const float s15 = 0.25881905f, c15 = 0.96592583f; // half of 30 degrees
    for (int b = 0; b < bones; ++b) {
        inverseBinds.insert(inverseBinds.end(),
                            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -static_cast<float>(b), 0, 1});
    }
    turns = {0, 0, 0, 1, 0, 0, s15, c15, 0, 0, 0, 1};

    GltfBuffer buffer;
    const int vertexCount = rings * segments;
    const std::string top = std::to_string(bones);
    const int p = buffer.add(positions, kFloat, vertexCount, "VEC3",
                             ",\"min\":[-0.3,0,-0.3],\"max\":[0.3," + top + ",0.3]");
    const int j = buffer.add(joints, kUnsignedShort, vertexCount, "VEC4");
    const int w = buffer.add(weights, kFloat, vertexCount, "VEC4");
    const int i = buffer.add(indices, 5125, static_cast<int>(indices.size()), "SCALAR");
    const int ib = buffer.add(inverseBinds, kFloat, bones, "MAT4");
    const int t = buffer.add(times, kFloat, 3, "SCALAR",
                             ",\"min\":[0],\"max\":[" + std::to_string(seconds) + "]");
    const int q = buffer.add(turns, kFloat, 3, "VEC4");
    const auto n = [](int k) { return std::to_string(k); };
    // Node 0 is the tube; nodes 1 .. bones the chain, each the child of the one before.
    std::string nodes = "{\"name\":\"tube\",\"mesh\":0,\"skin\":0}", jointList, samplers, channels;
    for (int b = 0; b < bones; ++b) {
        nodes += ",{\"name\":\"bone" + n(b) + "\"" + (b > 0 ? ",\"translation\":[0,1,0]" : "") +
                 (b + 1 < bones ? ",\"children\":[" + n(b + 2) + "]" : "") + "}";
        jointList += (b ? "," : "") + n(b + 1);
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

void WriteMorphGltf(const std::string& path, float weight, bool animated) {
    GltfBuffer buffer;
    const int positions = buffer.add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, kFloat, 3,
                                     "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]");
    const int moves = buffer.add(std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 2}, kFloat, 3, "VEC3",
                                 ",\"min\":[0,0,0],\"max\":[0,0,2]");
    const int indices =
        buffer.add(std::vector<std::uint16_t>{0, 1, 2}, kUnsignedShort, 3, "SCALAR");
    const auto n = [](int i) { return std::to_string(i); };
    std::string animation;
    if (animated) {
        const int times =
            buffer.add(std::vector<float>{0, 1}, kFloat, 2, "SCALAR", ",\"min\":[0],\"max\":[1]");
        const int values = buffer.add(std::vector<float>{0, 1}, kFloat, 2, "SCALAR");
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
