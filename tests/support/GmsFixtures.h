#pragma once
// GMS text for the tests: blocks built from their sections, and the same text with other
// line ends.

#include <string>
#include <string_view>

// A block with the lines of each section as given (each line with its "\n"), in the
// writer's layout: the ignored lines named for what they are, as the writer names them.
inline std::string GmsBlock(std::string_view counts, std::string_view vertices,
                            std::string_view faces, std::string_view faceNormals,
                            std::string_view vertexNormals) {
    return "New object\nname\nnumverts numfaces\n" + std::string(counts) + "\nMesh vertices:\n" +
           std::string(vertices) + "end vertices\nMesh faces:\n" + std::string(faces) +
           "end faces\nFace normals:\n" + std::string(faceNormals) +
           "end face normals\nVertex normals:\n" + std::string(vertexNormals);
}

// The one-triangle block: 3 vertices, face 1 2 3, normal (0, 0, 1) everywhere.
inline constexpr std::string_view kTriangleBlock = "New object\n"
                                                   "triangle\n"
                                                   "numverts numfaces\n"
                                                   "3 1\n"
                                                   "Mesh vertices:\n"
                                                   "0 0 0\n"
                                                   "1 0 0\n"
                                                   "0 1 0\n"
                                                   "end vertices\n"
                                                   "Mesh faces:\n"
                                                   "1 2 3\n"
                                                   "end faces\n"
                                                   "Face normals:\n"
                                                   "0 0 1\n"
                                                   "end face normals\n"
                                                   "Vertex normals:\n"
                                                   "0 0 1\n"
                                                   "0 0 1\n"
                                                   "0 0 1\n";

// Every "\n" of `text` as "\r\n", as a file saved on DOS has it.
inline std::string WithCrLf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
