#include "GmsText.h"

#include "FilePlaces.h"
#include "LoadGms.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// A binary file shows itself in its first bytes; text this long without a NUL is text.
constexpr std::size_t kSniffed = 64 * 1024;

struct Signature {
    const char* magic;
    std::size_t size;
    const char* format;
};

// Binary models users mistake for GMS files (renamed, or given to the wrong command).
constexpr Signature kSignatures[] = {
    {"glTF", 4, "a glTF binary model"},
    {"Kaydara FBX Binary", 18, "an FBX binary model"},
    {"IDP3", 4, "a Quake III model (MD3)"},
    {"IDP2", 4, "a Quake II model (MD2)"},
    {"IDPO", 4, "a Quake model (MDL)"},
    {"PK\x03\x04", 4, "a zip archive (such as a 3MF model)"},
    {"BLENDER", 7, "a Blender file"},
};

} // namespace

void RequireGmsText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(kSniffed, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t nul = start.find('\0');
    if (nul == std::string::npos) return;
    for (const Signature& s : kSignatures)
        if (start.size() >= s.size && std::memcmp(start.data(), s.magic, s.size) == 0)
            throw EGmsLoadError(path + ":1:1: not GMS text: " + s.format + "; gms import reads it");
    // The place of the NUL byte, from the sniffed start alone: the rest is not needed.
    const auto line = 1 + std::count(start.begin(), start.begin() + static_cast<long>(nul), '\n');
    const std::size_t lineStart = nul == 0 ? std::string::npos : start.rfind('\n', nul - 1);
    const std::size_t column = lineStart == std::string::npos ? nul + 1 : nul - lineStart;
    throw EGmsLoadError(path + ":" + std::to_string(line) + ":" + std::to_string(column) +
                        ": not GMS text: a NUL byte");
}

void RequireMesh(const std::string& path, int frames) {
    if (frames > 0) return;
    FilePlaces places(path);
    if (places.empty()) throw EGmsLoadError(path + ": no mesh found");
    throw EGmsLoadError(places.Place(-1) + ": no mesh found");
}

void RequireCounts(const std::string& path, const GmsLoadReport& report) {
    for (const GmsBlockReport& block : report.Blocks) {
        if (block.VertexCount >= 0 && block.FaceCount >= 0) continue;
        FilePlaces places(path);
        // The counts as written from the first of them: the face count is the second word,
        // where both stand on one line, as they all but always do.
        const std::string line = places.LineFrom(block.CountsOffset);
        const auto word = [&line](std::size_t from) {
            const std::size_t start = line.find_first_not_of(" \t", from);
            if (start == std::string::npos) return std::make_pair(from, std::string());
            const std::size_t end = line.find_first_of(" \t", start);
            return std::make_pair(start, line.substr(start, end - start));
        };
        const auto vertices = word(0);
        const auto faces = word(vertices.first + vertices.second.size());
        const bool vertex = block.VertexCount < 0;
        const std::int64_t at =
            block.CountsOffset +
            (vertex || faces.second.empty() ? 0 : static_cast<std::int64_t>(faces.first));
        const std::string text =
            vertex ? vertices.second
                   : (faces.second.empty() ? std::to_string(block.FaceCount) : faces.second);
        throw EGmsLoadError(places.Place(at) + ": a negative " + (vertex ? "vertex" : "face") +
                            " count: \"" + text + "\"");
    }
}
