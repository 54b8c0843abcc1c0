#include "ImportChannel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

template <class Item> void sendBytes(int fd, const std::vector<Item>& items) {
    const char* bytes = reinterpret_cast<const char*>(items.data());
    const std::size_t size = items.size() * sizeof(Item);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

std::string number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

[[noreturn]] void broken() {
    throw std::runtime_error("the import child sent what is no message");
}

// A line without its line feed, read a byte at a time (the lines are few and short).
std::string readLine(int fd, bool& ended) {
    std::string line;
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read from the import child");
        if (n == 0) {
            ended = line.empty();
            if (!ended) broken();
            return line;
        }
        if (c == '\n') return line;
        if (line.size() > 256) broken();
        line += c;
    }
}

// `count` items, read straight into the array, which grows a step at a time as they come.
template <class Item> void readItems(int fd, std::size_t count, std::vector<Item>& items) {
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
            if (n <= 0) broken();
            done += static_cast<std::size_t>(n);
        }
    }
}

std::string readBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t done = 0; done < count;) {
        const ssize_t n = read(fd, bytes.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) broken();
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

template <class Number> Number parse(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) broken();
    return value;
}

// "WORD REST": the word and what follows the blank.
bool take(std::string_view line, std::string_view word, std::string_view& rest) {
    if (line.substr(0, word.size()) != word || line.size() <= word.size() ||
        line[word.size()] != ' ')
        return false;
    rest = line.substr(word.size() + 1);
    return true;
}

ModelDescription parseDescription(const std::string& text) {
    ModelDescription d;
    std::size_t at = 0;
    const auto nextLine = [&] {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) broken();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        return line;
    };
    while (at < text.size()) {
        const std::string_view line = nextLine();
        std::string_view rest;
        if (take(line, "meshes", rest)) d.Meshes = parse<std::uint32_t>(rest);
        else if (take(line, "vertices", rest)) d.Vertices = parse<std::int64_t>(rest);
        else if (take(line, "faces", rest)) d.Faces = parse<std::int64_t>(rest);
        else if (take(line, "keyframes", rest)) d.Keyframes = parse<int>(rest);
        else if (take(line, "animation", rest)) {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) broken();
            ModelAnimation a;
            a.Seconds = parse<double>(rest.substr(0, blank));
            const auto bytes = parse<std::size_t>(rest.substr(blank + 1));
            if (bytes >= text.size() - at || text[at + bytes] != '\n') broken();
            a.Name = text.substr(at, bytes);
            at += bytes + 1;
            d.Animations.push_back(std::move(a));
        } else {
            broken();
        }
    }
    return d;
}

} // namespace

void SendProgress(int fd, std::size_t done, std::size_t total) {
    sendAll(fd, "progress " + std::to_string(done) + " " + std::to_string(total) + "\n");
}

void SendError(int fd, const std::string& message) {
    sendAll(fd, "error " + std::to_string(message.size()) + "\n" + message);
}

void SendDescription(int fd, const ModelDescription& d) {
    std::string text = "meshes " + std::to_string(d.Meshes) + "\nvertices " +
                       std::to_string(d.Vertices) + "\nfaces " + std::to_string(d.Faces) +
                       "\nkeyframes " + std::to_string(d.Keyframes) + "\n";
    for (const ModelAnimation& a : d.Animations)
        text += "animation " + number(a.Seconds) + " " + std::to_string(a.Name.size()) + "\n" +
                a.Name + "\n";
    sendAll(fd, "model " + std::to_string(text.size()) + "\n" + text);
}

void SendFrames(int fd, const std::vector<MeshFrame>& frames) {
    sendAll(fd, "frames " + std::to_string(frames.size()) + "\n");
    for (const MeshFrame& f : frames) {
        sendAll(fd, "frame " + std::to_string(f.Vertices.size()) + " " +
                        std::to_string(f.Faces.size()) + "\n");
        if (f.FaceNormals.size() != f.Faces.size() || f.VertexNormals.size() != f.Vertices.size())
            _exit(1); // the import makes every normal; a frame without them is our fault
        sendBytes(fd, f.Vertices);
        sendBytes(fd, f.Faces);
        sendBytes(fd, f.FaceNormals);
        sendBytes(fd, f.VertexNormals);
    }
}

ChannelMessage ReadMessage(int fd) {
    // Messages of a few KiB at most: an error, or a description with its animations' names.
    constexpr std::size_t kLongest = 16 << 20;
    ChannelMessage m;
    bool ended = false;
    const std::string line = readLine(fd, ended);
    if (ended) return m;
    std::string_view rest;
    if (take(line, "frames", rest)) {
        m.kind = ChannelMessage::Frames;
        m.total = parse<std::size_t>(rest);
    } else if (take(line, "progress", rest)) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) broken();
        m.kind = ChannelMessage::Progress;
        m.done = parse<std::size_t>(rest.substr(0, blank));
        m.total = parse<std::size_t>(rest.substr(blank + 1));
    } else if (take(line, "error", rest) || take(line, "model", rest)) {
        const auto bytes = parse<std::size_t>(rest);
        if (bytes > kLongest) broken();
        m.text = readBytes(fd, bytes);
        if (line[0] == 'e') {
            m.kind = ChannelMessage::Error;
        } else {
            m.kind = ChannelMessage::Description;
            m.description = parseDescription(m.text);
        }
    } else {
        broken();
    }
    return m;
}

MeshFrame ReadFrame(int fd) {
    bool ended = false;
    const std::string line = readLine(fd, ended);
    std::string_view rest;
    if (ended || !take(line, "frame", rest)) broken();
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) broken();
    const auto vertices = parse<std::int32_t>(rest.substr(0, blank));
    const auto faces = parse<std::int32_t>(rest.substr(blank + 1));
    if (vertices < 0 || faces < 0) broken();
    MeshFrame f;
    readItems(fd, static_cast<std::size_t>(vertices), f.Vertices);
    readItems(fd, static_cast<std::size_t>(faces), f.Faces);
    readItems(fd, static_cast<std::size_t>(faces), f.FaceNormals);
    readItems(fd, static_cast<std::size_t>(vertices), f.VertexNormals);
    for (const TFace& face : f.Faces)
        for (const std::int32_t corner : {face.a, face.b, face.c})
            if (corner < 0 || corner >= vertices)
                throw std::runtime_error("the import child sent a face corner outside its frame");
    return f;
}
