/*
 * Carries messages between the import child and its parent: a line of text says what comes and how
 * much of it, and raw bytes follow where the message has them. In the child, FrameSender queues
 * frames from several threads and one thread writes them in order, leaving out faces and materials
 * that the frame before already brought. In the parent, ReadMessage reads one line, picks the
 * reader for it and checks counts and indices before handing the message on. The caller passes
 * back the last frame and materials, since later frames may refer to them. Each writer's order of
 * fields has to match its reader's.
 */
#include "ImportChannel.h"

#include "TextureImages.h"
#include "VisibleText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// A pipe may take fewer bytes than offered, so this goes on from where the last write stopped, and
// a write broken off by a signal is tried again. Other failures end the process at once, from
// whichever thread is writing.
void SendAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

// The items go as they lie in memory, so Item has to be a plain type without pointers, laid out
// alike in both processes. An empty array writes nothing.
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

void SendFrame(int fd, const MeshFrame& f, bool sameFaces) {
    const FrameColours& c = f.Colours;
    const bool points = !c.TexturePoints.empty(), tints = !c.VertexColours.empty();
    const bool materials = f.Materials != nullptr;
    // A frame with no vertices has no vertex normals either, but is not called flat.
    const bool flat = f.VertexNormals.empty() && !f.Vertices.empty();
    // ReadFrame takes these words off the end in the reverse order, so their order here matters.
    // Eight vertices and twelve repeated faces with tints give "frame 8 12 same tints".
    SendAll(fd, "frame " + std::to_string(f.Vertices.size()) + " " +
                    std::to_string(f.Faces.size()) + (sameFaces ? " same" : "") +
                    (flat ? " flat" : "") + (points ? " points" : "") + (tints ? " tints" : "") +
                    (materials ? " materials" : "") + "\n");
    if (f.FaceNormals.size() != f.Faces.size() ||
        (!flat && f.VertexNormals.size() != f.Vertices.size()))
        _exit(1); // the import makes every normal asked for; a frame without them is our fault
    if ((points && c.TexturePoints.size() != f.Vertices.size()) ||
        (tints && c.VertexColours.size() != f.Vertices.size()) ||
        (materials && c.FaceMaterials.size() != f.Faces.size()))
        _exit(1); // as for the normals
    // The arrays carry no marks between them: ReadFrame tells them apart by this order and the
    // counts alone. The vertex normals of a flat frame are empty and so add no bytes.
    SendBytes(fd, f.Vertices);
    if (!sameFaces) SendBytes(fd, f.Faces);
    SendBytes(fd, f.FaceNormals);
    SendBytes(fd, f.VertexNormals);
    if (points) SendBytes(fd, c.TexturePoints);
    if (tints) SendBytes(fd, c.VertexColours);
    if (materials) SendBytes(fd, c.FaceMaterials);
}

struct TextureSize {
    std::int32_t Width, Height;
};

void SendMaterials(int fd, const ModelMaterials& m) {
    SendAll(fd, "materials " + std::to_string(m.Materials.size()) + " " +
                    std::to_string(m.Textures.size()) + "\n");
    SendBytes(fd, m.Materials);
    std::vector<TextureSize> sizes;
    for (const TextureImage& t : m.Textures)
        sizes.push_back({t.Width, t.Height});
    // All sizes go before the first pixel, so the parent can check their sum before it reads any
    // pixels.
    SendBytes(fd, sizes);
    for (const TextureImage& t : m.Textures)
        SendBytes(fd, t.Rgba);
}

// Compares bytes, not fields, which is quick for long arrays. Empty arrays are settled first, as
// their data pointers may be null and memcmp must not be given those.
bool SameFaces(const std::vector<TFace>& a, const std::vector<TFace>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TFace)) == 0);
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
        // A larger read could swallow the first bytes of the array behind the line, which
        // ReadExactly then would miss.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error("cannot read from the import child");
        // A pipe closed before a line's first byte is a proper end; one closed within a line is a
        // broken message.
        if (n == 0) {
            ended = line.empty();
            if (!ended) Broken();
            return line;
        }
        if (c == '\n') return line;
        // Keeps a stream without line feeds from growing the line for ever.
        if (line.size() > 256) Broken();
        line += c;
    }
}

// The pipe closing before all the bytes came counts as broken, since a count had promised them.
void ReadExactly(int fd, void* to, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t n = read(fd, static_cast<char*>(to) + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Broken();
        done += static_cast<std::size_t>(n);
    }
}

// An array reads in steps of 16 MiB, as its items come: its count is only a claim.
template <class Item> constexpr std::size_t kStep = (std::size_t{16} << 20) / sizeof(Item);

// Room for `count` items and `room` more, as much of it as the first step takes.
template <class Item> void Reserve(std::vector<Item>& items, std::size_t count, std::size_t room) {
    // For items of 12 bytes a step is 1398101 items, so a larger count reserves no more than that
    // at first.
    items.reserve(std::min(count + room, kStep<Item>));
}

// `count` items, with room for `room` more, read straight into the array.
template <class Item>
void ReadItems(int fd, std::size_t count, std::vector<Item>& items, std::size_t room = 0) {
    // Clearing keeps the capacity, so room reserved earlier, whose pages ReadFrame's helper takes,
    // is still used.
    items.clear();
    Reserve(items, count, room);
    while (items.size() < count) {
        const std::size_t had = items.size();
        // The array grows only after the step before has come. With 4-byte items, a count of
        // 10000000 is read as 4194304, 4194304 and 1611392.
        items.resize(had + std::min(kStep<Item>, count - had));
        ReadExactly(fd, items.data() + had, (items.size() - had) * sizeof(Item));
    }
}

// The whole pages of an array's room, had at once as if written; their bytes stay as
// they are, so the array may be written meanwhile.
struct Pages {
    std::uintptr_t from = 0, to = 0;

    // Notes the address and capacity as they are now, so the room must be reserved before this is
    // made. The start is rounded up and the end down: with pages of 4096, 10000 bytes from address
    // 5000 give 8192 to 12288, one page.
    template <class Item> explicit Pages(const std::vector<Item>& items) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(items.data());
        from = (start + page - 1) & ~(page - 1);
        to = (start + items.capacity() * sizeof(Item)) & ~(page - 1);
    }
    void Populate() const {
        // The result is not looked at: where the system refuses, the pages come one by one as they
        // are first written, and only time is lost.
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
};

std::string ReadBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    ReadExactly(fd, bytes.data(), count);
    return bytes;
}

// The text must be the number and nothing else; one too large for the type, or a minus sign for an
// unsigned type, is broken too.
template <class Number> Number Parse(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) Broken();
    return value;
}

// "WORD REST": the word and what follows the blank.
bool Take(std::string_view line, std::string_view word, std::string_view& rest) {
    // The blank after the word is what keeps "frames 3" from being taken for a "frame" message.
    if (line.substr(0, word.size()) != word || line.size() <= word.size() ||
        line[word.size()] != ' ')
        return false;
    rest = line.substr(word.size() + 1);
    return true;
}

// The lines may come in any order, and a field without a line keeps its default; a line of an
// unknown word is broken.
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
        else if (Take(line, "axes", rest))
            d.Axes = rest;
        else if (Take(line, "animation", rest)) {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string_view::npos) Broken();
            ModelAnimation a;
            a.Seconds = Parse<double>(rest.substr(0, blank));
            const auto bytes = Parse<std::size_t>(rest.substr(blank + 1));
            // The length is held against what is left before the text is indexed with it. After
            // "animation 2.5 4" the rest "Walk" and its line feed are 5 bytes: 4 is less than 5,
            // the byte at 4 is the line feed, and reading goes on 5 bytes later. Being counted, a
            // name may hold line feeds itself.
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

// Whether `rest` ends with the word, which is then taken off it.
bool TakeLast(std::string_view& rest, std::string_view word) {
    // Something and a blank must stand before the word, so "12 same tints" becomes "12 same" but
    // "tints" alone is left.
    if (rest.size() <= word.size() || !rest.ends_with(word) ||
        rest[rest.size() - word.size() - 1] != ' ')
        return false;
    rest.remove_suffix(word.size() + 1);
    return true;
}

MeshFrame ReadFrame(int fd, std::string_view counts, const MeshFrame* before,
                    const std::shared_ptr<const ModelMaterials>& materials) {
    const std::size_t blank = counts.find(' ');
    if (blank == std::string_view::npos) Broken();
    const auto vertices = Parse<std::int32_t>(counts.substr(0, blank));
    std::string_view rest = counts.substr(blank + 1);
    // From last to first, as each call sees only the end of the line. A word out of order stays in
    // the rest, where parsing the face count refuses it.
    const bool coloured = TakeLast(rest, "materials");
    const bool tints = TakeLast(rest, "tints");
    const bool points = TakeLast(rest, "points");
    const bool flat = TakeLast(rest, "flat");
    const bool sameFaces = TakeLast(rest, "same");
    if (coloured && !materials) Broken();
    const auto faces = Parse<std::int32_t>(rest);
    if (vertices < 0 || faces < 0) Broken();
    // Repeated faces are copied from the frame before, so there must be one, with as many faces as
    // this line claims.
    if (sameFaces && (!before || before->Faces.size() != static_cast<std::size_t>(faces))) Broken();
    MeshFrame f;
    // Room in the vertex arrays for the vertex StandFrames may add.
    if (!flat) Reserve(f.VertexNormals, static_cast<std::size_t>(vertices), 1);
    // Both reserves come before the Pages below, which keep the addresses they find.
    Reserve(f.FaceNormals, static_cast<std::size_t>(faces), 0);
    {
        // Fresh memory costs a fault a page, most of a frame's time here: a second thread
        // takes the normals' pages (and copies the faces that repeat) while this one reads.
        const Pages vertexNormals(f.VertexNormals), faceNormals(f.FaceNormals);
        // Joined at the end of this block, also when a read throws, so the frame and the Pages
        // outlive it. While it runs, it alone touches the faces if they repeat, and this thread
        // alone if they don't.
        const std::jthread helper([&] {
            vertexNormals.Populate();
            if (sameFaces) f.Faces = before->Faces;
            faceNormals.Populate();
        });
        ReadItems(fd, static_cast<std::size_t>(vertices), f.Vertices, 1);
        if (!sameFaces) ReadItems(fd, static_cast<std::size_t>(faces), f.Faces);
        ReadItems(fd, static_cast<std::size_t>(faces), f.FaceNormals);
        if (!flat) ReadItems(fd, static_cast<std::size_t>(vertices), f.VertexNormals, 1);
    }
    if (points) ReadItems(fd, static_cast<std::size_t>(vertices), f.Colours.TexturePoints, 1);
    if (tints) ReadItems(fd, static_cast<std::size_t>(vertices), f.Colours.VertexColours, 1);
    if (coloured) {
        ReadItems(fd, static_cast<std::size_t>(faces), f.Colours.FaceMaterials);
        // Checked here so that later code can index the materials with these numbers.
        for (const std::uint32_t m : f.Colours.FaceMaterials)
            if (m >= materials->Materials.size())
                throw std::runtime_error("the import child sent a material it did not send");
        f.Materials = materials;
    }
    // Faces that were checked against as many vertices hold.
    if (sameFaces && before->Vertices.size() == f.Vertices.size()) return f;
    // With 8 vertices the corners 0 to 7 pass and 8 throws.
    for (const TFace& face : f.Faces)
        for (const std::int32_t corner : {face.a, face.b, face.c})
            if (corner < 0 || corner >= vertices)
                throw std::runtime_error("the import child sent a face corner outside its frame");
    return f;
}

// The materials and their textures, each texture within the import's bounds, the pixels
// read as they come.
std::shared_ptr<const ModelMaterials> ReadMaterials(int fd, std::string_view counts) {
    const std::size_t blank = counts.find(' ');
    if (blank == std::string_view::npos) Broken();
    const auto materialCount = Parse<std::uint32_t>(counts.substr(0, blank));
    const auto textureCount = Parse<std::uint32_t>(counts.substr(blank + 1));
    constexpr std::uint32_t kMostMaterials = 1 << 20, kMostTextures = 1 << 16;
    // Counts are bounded before either array is read.
    if (materialCount > kMostMaterials || textureCount > kMostTextures) Broken();
    auto m = std::make_shared<ModelMaterials>();
    ReadItems(fd, materialCount, m->Materials);
    // An index of -1 passes even when there are no textures; the count is widened to a signed type
    // so that the comparison with a negative index holds.
    for (const Material& material : m->Materials)
        if (material.Texture < -1 || material.Texture >= static_cast<std::int64_t>(textureCount))
            Broken();
    std::vector<TextureSize> sizes;
    ReadItems(fd, textureCount, sizes);
    std::size_t total = 0;
    for (const TextureSize& size : sizes) {
        // Sides are checked before they are multiplied, as a negative one would turn into a huge
        // size. A texture of 256 by 128 adds 131072 bytes to the total, which is checked after
        // each texture and before any pixels are read.
        if (size.Width <= 0 || size.Height <= 0 || size.Width > kLargestTextureSide ||
            size.Height > kLargestTextureSide)
            Broken();
        total += static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height) * 4;
        if (total > kMostTextureBytes) Broken();
    }
    for (const TextureSize& size : sizes) {
        TextureImage& t = m->Textures.emplace_back();
        t.Width = size.Width;
        t.Height = size.Height;
        ReadItems(fd,
                  static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height) * 4,
                  t.Rgba);
    }
    return m;
}

} // namespace

void SendProgress(int fd, std::size_t done, std::size_t total) {
    SendAll(fd, "progress " + std::to_string(done) + " " + std::to_string(total) + "\n");
}

// The length counts bytes, so the message may hold line feeds.
void SendError(int fd, const std::string& message) {
    SendAll(fd, "error " + std::to_string(message.size()) + "\n" + message);
}

// Built whole before sending, because its length goes first.
void SendDescription(int fd, const ModelDescription& d) {
    std::string text = "meshes " + std::to_string(d.Meshes) + "\nvertices " +
                       std::to_string(d.Vertices) + "\nfaces " + std::to_string(d.Faces) +
                       "\nkeyframes " + std::to_string(d.Keyframes) + "\naxes " + d.Axes + "\n";
    for (const ModelAnimation& a : d.Animations)
        text += "animation " + Number(a.Seconds) + " " + std::to_string(a.Name.size()) + "\n" +
                a.Name + "\n";
    SendAll(fd, "model " + std::to_string(text.size()) + "\n" + text);
}

FrameSender::FrameSender(int fd) : fd_(fd), sender_([this](std::stop_token stop) { Send(stop); }) {}

// The frame next in turn is sent as soon as it is there, the lock let go meanwhile so the
// posing goes on.
void FrameSender::Send(std::stop_token stop) {
    bool first = true;
    std::vector<TFace> lastFaces; // of the frame sent last
    const ModelMaterials* lastMaterials = nullptr;
    std::unique_lock lock(mutex_);
    // Also returns true after a stop was asked for, as long as the next frame is there; it gives
    // false, and the loop ends, once stopped with the next one missing. The map is sorted, so its
    // first key is the lowest index waiting.
    while (changed_.wait(lock, stop,
                         [&] { return !waiting_.empty() && waiting_.begin()->first == sent_; })) {
        // Taking the node out of the map makes the frame this thread's own, so it can be read
        // without the lock.
        auto node = waiting_.extract(waiting_.begin());
        lock.unlock();
        MeshFrame& frame = node.mapped();
        // A first frame without faces would equal the empty lastFaces, yet the parent has no frame
        // before it to copy from; hence the flag.
        const bool same = !first && SameFaces(frame.Faces, lastFaces);
        first = false;
        {
            // Held over both messages, so the materials and the frame they precede go without
            // progress between them.
            const std::lock_guard write(writing_);
            if (frame.Materials && frame.Materials.get() != lastMaterials) {
                SendMaterials(fd_, *frame.Materials);
                lastMaterials = frame.Materials.get();
            }
            SendFrame(fd_, frame, same);
        }
        // Moved only now that the frame is sent; when the faces repeat, lastFaces already holds
        // them.
        if (!same) lastFaces = std::move(frame.Faces);
        // Frees the frame's memory while the lock is still open, so threads in Put don't wait for
        // it.
        node = {};
        lock.lock();
        // Counted only after the frame is written, which is what End relies on. The notice wakes
        // Put, which may now have room, and End.
        ++sent_;
        changed_.notify_all();
    }
}

// With nothing sent yet, frame 63 goes in and frame 64 waits until frame 0 is sent. The frame next
// in turn never waits for room, so the queue can move on.
void FrameSender::Put(std::size_t index, MeshFrame&& frame) {
    std::unique_lock lock(mutex_);
    // A frame far ahead of those sent waits: the child holds only a few.
    changed_.wait(lock, [&] { return index < sent_ + kAhead; });
    // Each frame once: another is our fault.
    if (index < sent_ || !waiting_.emplace(index, std::move(frame)).second) _exit(1);
    ++put_;
    changed_.notify_all();
}

// Takes only the writing lock: it waits for a message being written, not for the queue.
void FrameSender::Progress(std::size_t done, std::size_t total) {
    const std::lock_guard write(writing_);
    SendProgress(fd_, done, total);
}

void FrameSender::End() {
    std::unique_lock lock(mutex_);
    // A frame being written is in neither sent_ nor waiting_, so the sum falls short until it is
    // done: with 5 put, 3 sent, one being written and one waiting, 3 + 1 is not 5. Calls to Put
    // must have returned before this, or their frames may go uncounted.
    changed_.wait(lock, [&] {
        return sent_ + waiting_.size() == put_ &&
               (waiting_.empty() || waiting_.begin()->first != sent_);
    });
    if (!waiting_.empty()) _exit(1); // a frame never made before those that wait
    // Taken while mutex_ is held, which can't lock up against Send, as that lets go of the one
    // before it takes the other.
    const std::lock_guard write(writing_);
    SendAll(fd_, "frames " + std::to_string(sent_) + "\n");
}

ChannelMessage ReadMessage(int fd, const MeshFrame* before,
                           const std::shared_ptr<const ModelMaterials>& materials) {
    // Messages of a few KiB at most: an error, or a description with its animations' names.
    constexpr std::size_t kLongest = 16 << 20;
    ChannelMessage m;
    bool ended = false;
    const std::string line = ReadLine(fd, ended);
    // The kind is still End, its default, which tells the caller that the pipe closed between
    // messages.
    if (ended) return m;
    std::string_view rest;
    if (Take(line, "frame", rest)) {
        m.kind = ChannelMessage::Frame;
        m.frame = ReadFrame(fd, rest, before, materials);
    } else if (Take(line, "materials", rest)) {
        m.kind = ChannelMessage::Materials;
        m.materials = ReadMaterials(fd, rest);
    } else if (Take(line, "frames", rest)) {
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
        // Checked first because ReadBytes takes the whole size at once, unlike the arrays that
        // grow as they come.
        if (bytes > kLongest) Broken();
        m.text = ReadBytes(fd, bytes);
        // Only "error" and "model" reach this, so the first letter tells them apart.
        if (line[0] == 'e') {
            m.kind = ChannelMessage::Error;
            m.text = VisibleText(m.text); // it names what the model names
        } else {
            m.kind = ChannelMessage::Description;
            m.description = ParseDescription(m.text);
        }
    } else {
        Broken();
    }
    return m;
}
