#include "ColouredModels.h"

#include "PngFile.h"

#include <fstream>
#include <stdexcept>

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string Number(float v) {
    return std::to_string(v);
}

} // namespace

std::string WriteTexturedCube(const std::string& folder, const std::string& texture) {
    std::string obj = "mtllib cube.mtl\nusemtl painted\n";
    // The texels' centres, numbered top row first; OBJ counts v from the bottom.
    for (const char* point :
         {"vt 0.25 0.75\n", "vt 0.75 0.75\n", "vt 0.25 0.25\n", "vt 0.75 0.25\n"})
        obj += point;
    int first = 1;
    for (const CubeFace& face : kCubeFaces) {
        // Two axes across the face, so its corners wind counter-clockwise seen from outside.
        const TVertex n = face.Normal;
        const TVertex u = n.x != 0   ? TVertex{0, n.x, 0}
                          : n.y != 0 ? TVertex{0, 0, n.y}
                                     : TVertex{n.z, 0, 0};
        const TVertex w = {n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
        for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            obj += "v " + Number(n.x + a * u.x + b * w.x) + " " + Number(n.y + a * u.y + b * w.y) +
                   " " + Number(n.z + a * u.z + b * w.z) + "\n";
        const std::string t = std::to_string(face.Texel + 1);
        for (const auto& [p, q, r] : {std::tuple{0, 1, 2}, {0, 2, 3}})
            obj += "f " + std::to_string(first + p) + "/" + t + " " + std::to_string(first + q) +
                   "/" + t + " " + std::to_string(first + r) + "/" + t + "\n";
        first += 4;
    }
    WriteText(folder + "/cube.obj", obj);
    WriteText(folder + "/cube.mtl", "newmtl painted\nKd 1 1 1\nmap_Kd " + texture + "\n");
    if (texture == "cube.png") {
        std::vector<std::uint8_t> rgba;
        for (const Rgba8& texel : kCubeTexels)
            rgba.insert(rgba.end(), texel.begin(), texel.end());
        WriteImagePng(folder + "/cube.png", 2, 2, rgba);
    }
    return folder + "/cube.obj";
}

void WriteColouredPly(const std::string& path, Rgba8 colour) {
    std::string ply = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float "
                      "y\nproperty float z\nproperty uchar red\nproperty uchar green\nproperty "
                      "uchar blue\nelement face 2\nproperty list uchar int vertex_indices\n"
                      "end_header\n";
    const std::string rgb = std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " +
                            std::to_string(colour[2]) + "\n";
    for (const char* corner : {"-1 -1 0 ", "1 -1 0 ", "1 1 0 ", "-1 1 0 "})
        ply += corner + rgb;
    ply += "3 0 1 2\n3 0 2 3\n";
    WriteText(path, ply);
}

void WriteBaseColourGltf(const std::string& path, std::array<float, 4> factor) {
    // Four positions and six indices, little-endian, in one buffer: 48 + 12 bytes.
    std::string bytes;
    const auto put = [&bytes](const auto value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (const float p :
         {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f})
        put(p);
    for (const std::uint16_t i : {0, 1, 2, 0, 2, 3})
        put(i);
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64; // 60 bytes: no padding
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (const int shift : {18, 12, 6, 0})
            base64 += kDigits[(n >> shift) & 63];
    }
    const std::string colour = Number(factor[0]) + "," + Number(factor[1]) + "," +
                               Number(factor[2]) + "," + Number(factor[3]);
    WriteText(path,
              R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
              R"("nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},)"
              R"("indices":1,"material":0}]}],"materials":[{"pbrMetallicRoughness":{)"
              R"("baseColorFactor":[)" +
                  colour +
                  R"(],"metallicFactor":0}}],)"
                  R"("buffers":[{"byteLength":60,"uri":"data:application/octet-stream;base64,)" +
                  base64 +
                  R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
                  R"({"buffer":0,"byteOffset":48,"byteLength":12}],"accessors":[)"
                  R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
                  R"("min":[-1,-1,0],"max":[1,1,0]},)"
                  R"({"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"}]})");
}

void WriteImagePng(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba) {
    WritePng(path, {width, height, rgba});
}

// Uncompressed true colour with alpha, its rows top first (bit 5 of the descriptor).
void WriteImageTga(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba) {
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(width & 255);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 255);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    tga[17] = 0x28;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (const int c : {2, 1, 0, 3}) // BGRA
            tga += static_cast<char>(rgba[i + static_cast<std::size_t>(c)]);
    WriteText(path, tga);
}
