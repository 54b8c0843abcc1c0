/*
 * Writes small models and images of known colours: a textured OBJ cube, a PLY square with coloured
 * vertices, a glTF square with a base colour, an MD2 square with a skin, and PCX, PNG and TGA
 * images. Each model is built in memory as one string and then handed to WriteText, which throws
 * if the file cannot be written. The cube and the MD2 model also write their texture beside them
 * through the image writers, and both take its colours from kCubeTexels. Binary numbers are copied
 * as they lie in memory, so the glTF and MD2 files come out right on a little-endian machine only.
 */
#include "ColouredModels.h"

#include "PngFile.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Binary mode matters because PCX, TGA and MD2 bytes pass through here too, and a translated
// newline byte would corrupt them.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The flush brings a failed open or write to light here; left to the destructor, the error
    // would be lost.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// Gives six decimals, so 0.25 becomes "0.250000" and anything below about 0.0000005 becomes zero.
std::string Number(float v) {
    return std::to_string(v);
}

} // namespace

// Writes cube.obj and cube.mtl into the folder and returns the path of the OBJ file. The image is
// written only for the name "cube.png"; with another name the caller supplies the file.
std::string WriteTexturedCube(const std::string& folder, const std::string& texture) {
    std::string obj = "mtllib cube.mtl\nusemtl painted\n";
    // The texels' centres, numbered top row first; OBJ counts v from the bottom.
    for (const char* point :
         {"vt 0.25 0.75\n", "vt 0.75 0.75\n", "vt 0.25 0.25\n", "vt 0.75 0.25\n"})
        obj += point;
    // OBJ counts vertices from 1 through the whole file. Each face has four corners of its own, so
    // the faces start at 1, 5, 9 and so on.
    int first = 1;
    for (const CubeFace& face : kCubeFaces) {
        // Two axes across the face, so its corners wind counter-clockwise seen from outside.
        const TVertex n = face.Normal;
        // The normals have to be unit vectors along an axis. For n = (1, 0, 0), u is (0, 1, 0) and
        // w, the cross product of n and u, is (0, 0, 1); u cross w is n again, which gives the
        // winding for either sign.
        const TVertex u = n.x != 0   ? TVertex{0, n.x, 0}
                          : n.y != 0 ? TVertex{0, 0, n.y}
                                     : TVertex{n.z, 0, 0};
        const TVertex w = {n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
        for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            obj += "v " + Number(n.x + a * u.x + b * w.x) + " " + Number(n.y + a * u.y + b * w.y) +
                   " " + Number(n.z + a * u.z + b * w.z) + "\n";
        // All corners of a face use the same texture point, the centre of one texel, so the face
        // has one flat colour and filtering cannot mix in a neighbour.
        const std::string t = std::to_string(face.Texel + 1);
        for (const auto& [p, q, r] : {std::tuple{0, 1, 2}, {0, 2, 3}})
            obj += "f " + std::to_string(first + p) + "/" + t + " " + std::to_string(first + q) +
                   "/" + t + " " + std::to_string(first + r) + "/" + t + "\n";
        first += 4;
    }
    WriteText(folder + "/cube.obj", obj);
    // Kd multiplies the texture, so white leaves the texels' colours as they are.
    WriteText(folder + "/cube.mtl", "newmtl painted\nKd 1 1 1\nmap_Kd " + texture + "\n");
    if (texture == "cube.png") {
        std::vector<std::uint8_t> rgba;
        for (const Rgba8& texel : kCubeTexels)
            rgba.insert(rgba.end(), texel.begin(), texel.end());
        WriteImagePng(folder + "/cube.png", 2, 2, rgba);
    }
    return folder + "/cube.obj";
}

// A square from -1 to 1 in the plane z = 0, facing +z. All four vertices have the same colour, so
// interpolation leaves it even. The alpha of `colour` is not written.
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
    // The loop variable's type sets the width: the literals are ints, and as ints they would take
    // 24 bytes instead of the 12 that the JSON declares.
    for (const std::uint16_t i : {0, 1, 2, 0, 2, 3})
        put(i);
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64; // 60 bytes: no padding
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The casts come first because char may be signed, and a byte of 0x80 or more would then
        // spread ones over the higher bits. The first three bytes of -1.0f are 00 00 80, so n is
        // 128 and the digits are "AACA".
        const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (const int shift : {18, 12, 6, 0})
            base64 += kDigits[(n >> shift) & 63];
    }
    const std::string colour = Number(factor[0]) + "," + Number(factor[1]) + "," +
                               Number(factor[2]) + "," + Number(factor[3]);
    // The lengths, offsets, counts and bounds in this text are fixed and describe the arrays
    // above, so a change to the points or indices has to be made here as well.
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

namespace {

// The type of `value` decides how many bytes are written, so callers of the MD2 writer pick
// int16_t or int32_t on purpose.
template <class T> void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value); // little-endian here
}

// The 4 x 4 skin: each texel of the cube's 2 x 2 texture as a block of four.
std::vector<std::uint8_t> SkinPixels() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Halving both coordinates maps the sixteen pixels to four texels: x = 3, y = 1 gives
            // 0 * 2 + 1, texel 1.
            const Rgba8& texel = kCubeTexels[(y / 2) * 2 + x / 2];
            rgba.insert(rgba.end(), texel.begin(), texel.end());
        }
    return rgba;
}

} // namespace

// `skin` decides only whether the model names a skin; skin.pcx is written in both cases. The name
// in the model has folders in front that are not created here, and only its last part matches the
// image.
std::string WriteSkinnedMd2(const std::string& folder, bool skin) {
    constexpr std::int32_t kHeader = 68, kSkinName = 64;
    std::string body;
    const std::int32_t skins = kHeader;
    if (skin) {
        char name[kSkinName] = "models/test/skin.pcx";
        body.append(name, kSkinName);
    }
    // Each offset is taken just before its part is appended, so the order of these steps is the
    // layout of the file. The coordinates start at 68 without a skin name and at 132 with one.
    const std::int32_t texCoords = kHeader + static_cast<std::int32_t>(body.size());
    for (const std::int16_t st : {1, 1}) // the middle of the top left block of the 4 x 4 skin
        Put(body, st);
    const std::int32_t triangles = kHeader + static_cast<std::int32_t>(body.size());
    for (const auto& corners : {std::array<std::int16_t, 3>{0, 2, 1}, {0, 3, 2}}) {
        for (const std::int16_t c : corners) // Quake winds its fronts clockwise
            Put(body, c);
        for (int k = 0; k < 3; ++k)
            Put(body, std::int16_t{0});
    }
    const std::int32_t frames = kHeader + static_cast<std::int32_t>(body.size());
    for (const float scale : {1.0f, 1.0f, 1.0f})
        Put(body, scale);
    // A stored byte times the scale plus the origin gives the coordinate, so y bytes 0 and 20
    // become -10 and 10, while z runs from 0 to 20.
    for (const float origin : {0.0f, -10.0f, 0.0f})
        Put(body, origin);
    char frameName[16] = "stand";
    body.append(frameName, sizeof frameName);
    // The square in the YZ plane at x = 0, 20 units a side, as bytes over the origin.
    for (const auto& v :
         {std::array<std::uint8_t, 3>{0, 0, 0}, {0, 20, 0}, {0, 20, 20}, {0, 0, 20}}) {
        body.append(reinterpret_cast<const char*>(v.data()), 3);
        body += '\0';
    }
    const std::int32_t commands = kHeader + static_cast<std::int32_t>(body.size());
    Put(body, std::int32_t{0});
    const std::int32_t end = kHeader + static_cast<std::int32_t>(body.size());
    std::string file = "IDP2";
    // The four letters and these sixteen fields make up the 68 bytes of kHeader. A frame takes 40
    // bytes for scale, origin and name, plus 4 for each of its 4 vertices.
    for (const std::int32_t field : {8, 4, 4, 40 + 4 * 4, skin ? 1 : 0, 4, 1, 2, 1, 1, skins,
                                     texCoords, triangles, frames, commands, end})
        Put(file, field);
    WriteText(folder + "/skin.md2", file + body);
    WriteImagePcx(folder + "/skin.pcx", 4, 4, SkinPixels());
    return folder + "/skin.md2";
}

// The image may hold at most 256 different colours, as a pixel is stored as a one-byte index into
// the palette. Alpha is ignored.
void WriteImagePcx(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba) {
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> indices;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::array<std::uint8_t, 3> rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
        auto at = std::find(palette.begin(), palette.end(), rgb);
        if (at == palette.end()) at = palette.insert(palette.end(), rgb);
        indices.push_back(static_cast<std::uint8_t>(at - palette.begin()));
    }
    const int perLine = width + width % 2; // PCX lines hold an even count of bytes
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    const auto word = [&pcx](int at, int value) {
        pcx[static_cast<std::size_t>(at)] = static_cast<char>(value & 255);
        pcx[static_cast<std::size_t>(at) + 1] = static_cast<char>(value >> 8);
    };
    // PCX stores the last column and row, not the size: a width of 4 is written as 3.
    word(8, width - 1);
    word(10, height - 1);
    pcx[65] = 1;
    word(66, perLine);
    word(68, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < perLine;) {
            const std::uint8_t value =
                x < width ? indices[static_cast<std::size_t>(y * width + x)] : 0;
            int run = 1;
            // The count has six bits, hence the limit of 63, and a run stops at the end of its
            // line. The padding byte counts as 0 and can join a run of zeros.
            while (x + run < perLine && run < 63 &&
                   (x + run < width ? indices[static_cast<std::size_t>(y * width + x + run)] : 0) ==
                       value)
                ++run;
            // A byte from 0xC0 up is read as a count, so a single such value needs a count of 1 in
            // front. Indices 0 0 1 1 become C2 00 C2 01.
            if (run > 1 || value >= 0xC0) pcx += static_cast<char>(0xC0 | run);
            pcx += static_cast<char>(value);
            x += run;
        }
    pcx += static_cast<char>(12);
    // Readers look for the palette at a fixed distance from the end of the file, so it has to fill
    // 768 bytes however few colours are used.
    palette.resize(256);
    for (const auto& rgb : palette)
        pcx.append(reinterpret_cast<const char*>(rgb.data()), 3);
    WriteText(path, pcx);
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
    // Sizes are 16 bits, low byte first: a width of 300 is stored as 44 and 1.
    tga[12] = static_cast<char>(width & 255);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 255);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    // 0x28 is bit 5 plus 8, the number of alpha bits in each pixel.
    tga[17] = 0x28;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (const int c : {2, 1, 0, 3}) // BGRA
            tga += static_cast<char>(rgba[i + static_cast<std::size_t>(c)]);
    WriteText(path, tga);
}
