#include "ImportChannel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

void SendAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

template <class Item> void SendBytes(int fd, const std::vector<Item>& items) {
    const char* bytes = reinterpret_cast<const char*>(items.data());
    const std::size_t size = items.size() * sizeof(Item);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

[[noreturn]] void Broken() {
    throw std::runtime_error("the import child sent what is no message");
}

// A line without its line feed, read a byte at a time (the lines are few and short).
std::string ReadLine(int fd, bool& ended) {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read from the import child");
        if (n == 0) {
            ended = line.empty();
            if (!ended) Broken();
            return line;
        }
        if (c == '\n') return line;
        if (line.size() > 256) Broken();
        line += c;
    }
}

// `count` items, read straight into the array, which grows a step at a time as they come.
template <class Item> void ReadItems(int fd, std::size_t count, std::vector<Item>& items) {
    constexpr std::size_t kStep = (std::size_t{16} << 20) / sizeof(Item);
    items.clear();
    while (items.size() < count) {
        const std::size_t had = items.size();
        items.resize(had + std::min(kStep, count - had));
        char* to = reinterpret_cast<char*>(items.data() + had);
        const std::size_t bytes = (items.size() - had) * sizeof(Item);
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t n = read(fd, to + done, bytes - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Broken();
            done += static_cast<std::size_t>(n);
        }
    }
}

std::string ReadBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = read(fd, bytes.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Broken();
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

template <class Number> Number Parse(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) Broken();
    return value;
}

// "WORD REST": the word and what follows the blank.
bool Take(std::string_view line, std::string_view word, std::string_view& rest) {
    if (line.substr(0, word.size()) != word || line.size() <= word.size() ||
        line[word.size()] != ' ')
        return false;
    rest = line.substr(word.size() + 1);
    return true;
}

ModelDescription ParseDescription(const std::string& text) {
    ModelDescription d;
    std::size_t at = 0;
    const auto nextLine = [&] {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) Broken();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        return line;
    };
    while (at < text.size()) {
        const std::string_view line = nextLine();
        std::string_view rest;
        if (Take(line, "meshes", rest))
            d.Meshes = Parse<std::uint32_t>(rest);
        else if (Take(line, "vertices", rest))
            d.Vertices = Parse<std::int64_t>(rest);
        else if (Take(line, "faces", rest))
            d.Faces = Parse<std::int64_t>(rest);
        else if (Take(line, "keyframes", rest))
            d.Keyframes = Parse<int>(rest);
        else if (Take(line, "animation", rest)) {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) Broken();
            ModelAnimation a;
            a.Seconds = Parse<double>(rest.substr(0, blank));
            const auto bytes = Parse<std::size_t>(rest.substr(blank + 1));
            if (bytes >= text.size() - at || text[at + bytes] != '\n') Broken();
            a.Name = text.substr(at, bytes);
            at += bytes + 1;
            d.Animations.push_back(std::move(a));
        } else {
            Broken();
        }
    }
    return d;
}

} // namespace

void SendProgress(int fd, std::size_t done, std::size_t total) {
    SendAll(fd, "progress " + std::to_string(done) + " " + std::to_string(total) + "\n");
}

void SendError(int fd, const std::string& message) {
    SendAll(fd, "error " + std::to_string(message.size()) + "\n" + message);
}

void SendDescription(int fd, const ModelDescription& d) {
    std::string text = "meshes " + std::to_string(d.Meshes) + "\nvertices " +
                       std::to_string(d.Vertices) + "\nfaces " + std::to_string(d.Faces) +
                       "\nkeyframes " + std::to_string(d.Keyframes) + "\n";
    for (const ModelAnimation& a : d.Animations)
        text += "animation " + Number(a.Seconds) + " " + std::to_string(a.Name.size()) + "\n" +
                a.Name + "\n";
    SendAll(fd, "model " + std::to_string(text.size()) + "\n" + text);
}

void SendFrames(int fd, const std::vector<MeshFrame>& frames) {
    SendAll(fd, "frames " + std::to_string(frames.size()) + "\n");
    for (const MeshFrame& f : frames) {
        SendAll(fd, "frame " + std::to_string(f.Vertices.size()) + " " +
                        std::to_string(f.Faces.size()) + "\n");
        if (f.FaceNormals.size() != f.Faces.size() || f.VertexNormals.size() != f.Vertices.size())
            _exit(1); // the import makes every normal; a frame without them is our fault
        SendBytes(fd, f.Vertices);
        SendBytes(fd, f.Faces);
        SendBytes(fd, f.FaceNormals);
        SendBytes(fd, f.VertexNormals);
    }
}

ChannelMessage ReadMessage(int fd) {
    // Messages of a few KiB at most: an error, or a description with its animations' names.
    constexpr std::size_t kLongest = 16 << 20;
    ChannelMessage m;
    bool ended = false;
    const std::string line = ReadLine(fd, ended);
    if (ended) return m;
    std::string_view rest;
    if (Take(line, "frames", rest)) {
        m.kind = ChannelMessage::Frames;
        m.total = Parse<std::size_t>(rest);
    } else if (Take(line, "progress", rest)) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) Broken();
        m.kind = ChannelMessage::Progress;
        m.done = Parse<std::size_t>(rest.substr(0, blank));
        m.total = Parse<std::size_t>(rest.substr(blank + 1));
    } else if (Take(line, "error", rest) || Take(line, "model", rest)) {
        const auto bytes = Parse<std::size_t>(rest);
        if (bytes > kLongest) Broken();
        m.text = ReadBytes(fd, bytes);
        if (line[0] == 'e') {
            m.kind = ChannelMessage::Error;
        } else {
            m.kind = ChannelMessage::Description;
            m.description = ParseDescription(m.text);
        }
    } else {
        Broken();
    }
    return m;
}

MeshFrame ReadFrame(int fd) {
    bool ended = false;
    const std::string line = ReadLine(fd, ended);
    std::string_view rest;
    if (ended || !Take(line, "frame", rest)) Broken();
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) Broken();
    const auto vertices = Parse<std::int32_t>(rest.substr(0, blank));
    const auto faces = Parse<std::int32_t>(rest.substr(blank + 1));
    if (vertices < 0 || faces < 0) Broken();
    MeshFrame f;
    ReadItems(fd, static_cast<std::size_t>(vertices), f.Vertices);
    ReadItems(fd, static_cast<std::size_t>(faces), f.Faces);
    ReadItems(fd, static_cast<std::size_t>(faces), f.FaceNormals);
    ReadItems(fd, static_cast<std::size_t>(vertices), f.VertexNormals);
    for (const TFace& face : f.Faces)
        for (const std::int32_t corner : {face.a, face.b, face.c})
            if (corner < 0 || corner >= vertices)
                throw std::runtime_error("the import child sent a face corner outside its frame");
    return f;
}
