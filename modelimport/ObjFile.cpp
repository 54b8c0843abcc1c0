#include "ObjFile.h"

#include "ModelBytes.h"

#include <assimp/fast_atof.h>
#include <assimp/matrix4x4.h>
#include <assimp/vector3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// assimp refuses smaller files as too small to be OBJ.
constexpr std::size_t kSmallest = 16;
// assimp copies a word into a buffer of its own before it reads the number.
constexpr std::ptrdiff_t kLongestNumber = 64;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What assimp's number routine throws, for a word that is no number.
struct NotANumber {
    template <class... Words> explicit NotANumber(Words&&...) {}
};

// One line, read from its start; every read fails at a word assimp would read otherwise.
class Line {
public:
    Line(const char* start, const char* end) : at_(start), end_(end) {}

    // The keyword at the line's start, followed by a blank or the line's end.
    bool Keyword(const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - at_) < n || std::memcmp(at_, word, n) != 0 ||
            (at_ + n != end_ && !IsBlank(at_[n])))
            return false;
        at_ += n;
        return true;
    }

    bool AtEnd() {
        SkipBlanks();
        return at_ == end_;
    }

    // A number as assimp reads it, the whole word. assimp counts a line's numbers by their
    // first character, so one begun with a point is none to it; a comma for a point, text
    // after the number and "nan" are left to it too.
    bool Number(float& value) {
        SkipBlanks();
        if (at_ == end_ || !(IsDigit(*at_) || *at_ == '-' || *at_ == '+')) return false;
        const char* start = at_;
        try {
            // The line lies in the NUL-terminated file, so the routine stops within it.
            at_ = Assimp::fast_atoreal_move<float, NotANumber>(at_, value, false);
        } catch (const NotANumber&) {
            return false;
        }
        return at_ - start <= kLongestNumber && (at_ == end_ || IsBlank(*at_));
    }

    // An index as written, 1 for the first element, -1 for the last one so far. Plain
    // digits only: assimp steps over an index by the digits of its value, so it would read
    // "01" or "+1" twice over.
    bool Index(std::int64_t& index) {
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || !IsDigit(*at_) || *at_ == '0') return false;
        index = 0;
        for (int digits = 0; at_ != end_ && IsDigit(*at_); ++at_, ++digits) {
            if (digits == 9) return false;
            index = index * 10 + (*at_ - '0');
        }
        if (negative) index = -index;
        return true;
    }

    bool Take(char c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    bool TakeBlanks() {
        const char* start = at_;
        SkipBlanks();
        return at_ != start;
    }

    // Backslashes join lines in assimp's reading, and it ends lines at other characters.
    bool Plain() const {
        for (const char* c = at_; c != end_; ++c)
            if (*c == '\\' || (static_cast<unsigned char>(*c) < 0x20 && *c != '\t')) return false;
        return true;
    }

private:
    void SkipBlanks() {
        while (at_ != end_ && IsBlank(*at_))
            ++at_;
    }

    const char* at_;
    const char* end_;
};

// How many elements of each kind the file has so far.
struct Counts {
    std::size_t positions = 0, texture = 0, normals = 0;
};

// The largest reference of each kind the faces make, checked against the file's counts at
// its end, as references may point ahead.
struct References {
    std::int64_t position = -1, texture = -1, normal = -1;
};

// An index into `count` elements so far, 0-based, into `largest`; false when it points
// before the first.
bool Reference(Line& line, std::size_t count, std::int64_t& largest, std::int64_t& index) {
    if (!line.Index(index)) return false;
    index = index > 0 ? index - 1 : static_cast<std::int64_t>(count) + index;
    largest = std::max(largest, index);
    return index >= 0;
}

// A face's corner: "v", "v/t", "v//n" or "v/t/n".
bool Corner(Line& line, const Counts& counts, References& largest, std::int64_t& position) {
    if (!line.TakeBlanks() || !Reference(line, counts.positions, largest.position, position))
        return false;
    if (!line.Take('/')) return true;
    std::int64_t other = 0;
    if (!line.Take('/')) {
        // While the file has no texture coordinates, assimp reads this number as a normal's.
        if (counts.texture == 0 || !Reference(line, counts.texture, largest.texture, other))
            return false;
        if (!line.Take('/')) return true;
    }
    return Reference(line, counts.normals, largest.normal, other);
}

} // namespace

std::optional<MeshFrame> ReadTriangleObj(const std::string& path, bool vertexNormals) {
    // NUL-terminated, as std::string is.
    const std::optional<std::string> file = ReadModelFile(path);
    if (!file || file->size() < kSmallest) return std::nullopt;
    std::vector<aiVector3D> positions;
    std::vector<std::int32_t> corners; // into positions, three a face
    Counts counts;
    References largest;
    const char* const text = file->data();
    const char* const textEnd = text + file->size();
    for (const char* at = text; at < textEnd;) {
        const char* end = static_cast<const char*>(std::memchr(at, '\n', textEnd - at));
        if (!end) end = textEnd;
        Line line(at, end > at && end[-1] == '\r' ? end - 1 : end);
        const char first = *at;
        at = end + 1;
        if (IsBlank(first)) return std::nullopt; // assimp reads no line begun with a blank
        if (line.AtEnd()) continue;
        if (first == '#') {
            if (!line.Plain()) return std::nullopt;
        } else if (line.Keyword("v")) {
            float x = 0, y = 0, z = 0;
            if (!line.Number(x) || !line.Number(y) || !line.Number(z) || !line.AtEnd())
                return std::nullopt;
            positions.emplace_back(x, y, z);
            ++counts.positions;
        } else if (line.Keyword("f")) {
            for (int k = 0; k < 3; ++k) {
                std::int64_t position = 0;
                if (!Corner(line, counts, largest, position)) return std::nullopt;
                corners.push_back(static_cast<std::int32_t>(position));
            }
            if (!line.AtEnd()) return std::nullopt; // a polygon
        } else if (line.Keyword("vt")) {
            float value = 0;
            if (!line.Number(value) || !line.Number(value) ||
                (!line.AtEnd() && (!line.Number(value) || !line.AtEnd())))
                return std::nullopt;
            ++counts.texture;
        } else if (line.Keyword("vn")) {
            float value = 0;
            if (!line.Number(value) || !line.Number(value) || !line.Number(value) || !line.AtEnd())
                return std::nullopt;
            ++counts.normals;
        } else if (line.Keyword("s") ||
                   ((line.Keyword("o") || line.Keyword("g")) && corners.empty())) {
            // Smoothing groups: GMS frames are drawn in facets or all smooth. An object or a
            // group named before the first face is the one every face belongs to.
            if (!line.Plain()) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (corners.empty() || corners.size() > std::numeric_limits<std::int32_t>::max() ||
        largest.position >= static_cast<std::int64_t>(counts.positions) ||
        largest.texture >= static_cast<std::int64_t>(counts.texture) ||
        largest.normal >= static_cast<std::int64_t>(counts.normals))
        return std::nullopt;

    // The pose places a mesh by its node's transform, the identity here, which still turns
    // -0 into 0 and an infinite coordinate into NaN.
    const aiMatrix4x4 placement;
    MeshFrame frame;
    frame.Vertices.reserve(corners.size());
    for (const std::int32_t corner : corners) {
        const aiVector3D p = placement * positions[static_cast<std::size_t>(corner)];
        frame.Vertices.push_back({p.x, p.y, p.z});
    }
    frame.Faces.reserve(corners.size() / 3);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(corners.size()); i += 3)
        frame.Faces.push_back({i, i + 1, i + 2});
    ComputeNormals(frame, vertexNormals);
    return frame;
}
