#include "GmsWriter.h"

#include "Errors.h"
#include "FanOut.h"
#include "OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Appends a float in its shortest form that reads back to the same Single. to_chars
// never looks at the locale, so the separator is always a full stop.
void AppendReal(std::string& out, float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendInt(std::string& out, std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendVertices(std::string& out, std::span<const TVertex> items) {
    for (const TVertex& v : items) {
        AppendReal(out, v.x);
        out += ' ';
        AppendReal(out, v.y);
        out += ' ';
        AppendReal(out, v.z);
        out += '\n';
    }
}

// The first item with a coordinate that is not finite; items.size() when there is none.
std::size_t FirstNotFinite(std::span<const TVertex> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!std::isfinite(items[i].x) || !std::isfinite(items[i].y) || !std::isfinite(items[i].z))
            return i;
    return items.size();
}

// Only what the reader reads back unchanged: it has no spelling for an infinity or a NaN,
// and it drops faces whose corners lie outside the vertices. The message names the file,
// the frame and the first item at fault, numbered from 1 as the file numbers them.
void CheckFrame(const GmsFrame& frame, const std::string& name, std::size_t index) {
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument(name + ": frame " + std::to_string(index) + ": " + what);
    };
    if (frame.FaceNormals.size() != frame.Faces.size() ||
        frame.VertexNormals.size() != frame.Vertices.size())
        fail("normal arrays that do not match its counts");
    if (frame.Vertices.size() > std::numeric_limits<std::int32_t>::max() ||
        frame.Faces.size() > std::numeric_limits<std::int32_t>::max())
        fail("more elements than a count can hold");
    const struct {
        std::span<const TVertex> items;
        const char* what;
    } sections[] = {{frame.Vertices, "vertex"},
                    {frame.FaceNormals, "face normal"},
                    {frame.VertexNormals, "vertex normal"}};
    for (const auto& section : sections)
        if (const std::size_t at = FirstNotFinite(section.items); at < section.items.size())
            fail(std::string("a value that is not a finite number, ") + section.what + " " +
                 std::to_string(at + 1));
    const auto inside = [&](std::int32_t corner) {
        return corner >= 0 && static_cast<std::size_t>(corner) < frame.Vertices.size();
    };
    for (std::size_t i = 0; i < frame.Faces.size(); ++i) {
        const TFace& f = frame.Faces[i];
        if (!inside(f.a) || !inside(f.b) || !inside(f.c))
            fail("a corner outside its vertices, face " + std::to_string(i + 1));
    }
}

void AppendFrame(std::string& out, const GmsFrame& frame, std::size_t index) {
    out += "New object\n";
    out += "frame ";
    AppendInt(out, static_cast<std::int64_t>(index));
    out += "\nnumverts numfaces\n";
    AppendInt(out, static_cast<std::int64_t>(frame.Vertices.size()));
    out += ' ';
    AppendInt(out, static_cast<std::int64_t>(frame.Faces.size()));
    out += "\nMesh vertices:\n";
    AppendVertices(out, frame.Vertices);
    out += "end vertices\nMesh faces:\n";
    for (const TFace& f : frame.Faces) {
        AppendInt(out, std::int64_t{f.a} + 1);
        out += ' ';
        AppendInt(out, std::int64_t{f.b} + 1);
        out += ' ';
        AppendInt(out, std::int64_t{f.c} + 1);
        out += '\n';
    }
    out += "end faces\nFace normals:\n";
    AppendVertices(out, frame.FaceNormals);
    out += "end face normals\nVertex normals:\n";
    AppendVertices(out, frame.VertexNormals);
    out += "end vertex normals\nend mesh\n";
}

[[noreturn]] void FailWrite(const std::string& name) {
    throw EInOutError("Cannot write " + name + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::string& text, const std::string& name) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FailWrite(name);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

// Formatting the numbers costs several times the writing, so the frames of a batch are
// formatted on every core, each thread a run of them into a text of its own, and the
// texts go out in file order. A batch of a few frames per thread bounds the text held.
void WriteGms(int fd, const std::string& name, std::span<const GmsFrame> frames) {
    for (std::size_t i = 0; i < frames.size(); ++i)
        CheckFrame(frames[i], name, i);

    const FanOut fan;
    const auto threads = static_cast<std::size_t>(fan.Threads());
    constexpr std::size_t kFramesPerThread = 4;
    std::vector<std::string> texts(threads);
    for (std::size_t first = 0; first < frames.size();) {
        const std::size_t batch = std::min(frames.size() - first, threads * kFramesPerThread);
        const std::size_t perText = (batch + threads - 1) / threads;
        const std::size_t used = (batch + perText - 1) / perText;
        fan.Run(used, [&](std::size_t t, int) {
            texts[t].clear();
            const std::size_t begin = first + t * perText;
            const std::size_t end = std::min(first + batch, begin + perText);
            for (std::size_t i = begin; i < end; ++i)
                AppendFrame(texts[t], frames[i], i);
        });
        for (std::size_t t = 0; t < used; ++t)
            WriteAll(fd, texts[t], name);
        first += batch;
    }
}

void WriteGmsFile(const std::string& path, std::span<const GmsFrame> frames) {
    OutputFile file(path);
    WriteGms(file.Fd(), path, frames);
    file.Commit();
}
