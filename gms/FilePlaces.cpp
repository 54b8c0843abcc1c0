#include "FilePlaces.h"

#include <algorithm>
#include <fstream>
#include <sstream>

FilePlaces::FilePlaces(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text_ = std::move(bytes).str();
    if (!text_.empty() && text_.back() == '\x1a') text_.pop_back();
}

std::string FilePlaces::Place(std::int64_t offset) const {
    const std::size_t at =
        offset < 0 ? text_.size() : std::min(static_cast<std::size_t>(offset), text_.size());
    const auto line =
        1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const std::size_t lineStart = text_.rfind('\n', at == 0 ? std::string::npos : at - 1);
    const std::size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
    return path_ + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string_view FilePlaces::LineFrom(std::int64_t offset) const {
    if (offset < 0 || static_cast<std::size_t>(offset) >= text_.size()) return {};
    std::string_view rest = std::string_view(text_).substr(static_cast<std::size_t>(offset));
    rest = rest.substr(0, rest.find('\n'));
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return rest;
}

namespace {

// The reader's walk through a block: numbers stand after any bytes of code 32 or less,
// line ends included; after a record's last number the rest of its line is skipped; the
// ignored lines between sections are whole lines.
class BlockWalk {
public:
    BlockWalk(std::string_view text, std::size_t at) : text_(text), at_(at) {}

    bool atEnd() const { return at_ >= text_.size(); }
    std::size_t at() const { return at_; }

    void skipLine() {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
    }
    void skipLines(int count) {
        for (int i = 0; i < count; ++i)
            skipLine();
    }
    // Skips one record of `numbers` numbers; returns where its first number starts.
    std::size_t skipRecord(int numbers) {
        std::size_t first = text_.size();
        for (int i = 0; i < numbers; ++i) {
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ')
                ++at_;
            if (i == 0) first = at_;
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ')
                ++at_;
        }
        skipLine();
        return first;
    }
    // Skips up to `count` records; returns how many started before the end of the file.
    std::int64_t skipRecords(int numbers, std::int64_t count) {
        std::int64_t i = 0;
        for (; i < count && !atEnd(); ++i)
            skipRecord(numbers);
        return i;
    }

private:
    std::string_view text_;
    std::size_t at_;
};

// The walk from a block's counts to its first vertex record.
BlockWalk walkToVertices(std::string_view text, std::int64_t countsLine) {
    BlockWalk walk(text, static_cast<std::size_t>(countsLine));
    walk.skipLine();    // "numverts numfaces"
    walk.skipRecord(2); // the counts
    walk.skipLines(1);
    return walk;
}

} // namespace

FilePlaces::Supplied FilePlaces::SuppliedRecords(std::int64_t countsLine, std::int32_t vertexCount,
                                                 std::int32_t faceCount) const {
    Supplied supplied{{0, 0, 0, 0}};
    if (countsLine < 0) return supplied;
    BlockWalk walk = walkToVertices(text_, countsLine);
    const std::int64_t counts[4] = {std::max(vertexCount, 0), std::max(faceCount, 0),
                                    std::max(faceCount, 0), std::max(vertexCount, 0)};
    for (int section = 0; section < 4; ++section) {
        supplied.counts[section] = walk.skipRecords(3, counts[section]);
        walk.skipLines(2);
    }
    return supplied;
}

std::int64_t FilePlaces::RecordOffset(std::int64_t countsLine, std::int32_t vertexCount,
                                      std::int32_t faceCount, Section section,
                                      std::int64_t index) const {
    if (countsLine < 0) return -1;
    BlockWalk walk = walkToVertices(text_, countsLine);
    const std::int64_t vertices = std::max(vertexCount, 0), faces = std::max(faceCount, 0);
    const struct {
        Section section;
        std::int64_t count;
    } order[] = {
        {Vertices, vertices}, {Faces, faces}, {FaceNormals, faces}, {VertexNormals, vertices}};
    for (const auto& part : order) {
        if (part.section == section) {
            walk.skipRecords(3, std::min(index, part.count));
            if (walk.atEnd()) return -1;
            return static_cast<std::int64_t>(walk.skipRecord(3));
        }
        walk.skipRecords(3, part.count);
        walk.skipLines(2);
    }
    return -1;
}
