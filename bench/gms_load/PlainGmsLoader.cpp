/*
 * Reads a whole GMS text into memory and turns each "New object" block into a MeshFrame. One
 * Cursor moves forward over the text, and the views it returns point into that text, which must
 * outlive them. Sections are found by counting lines, not by their headings, so their order
 * matters.
 */
#include "PlainGmsLoader.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace {

struct Cursor {
    const char* p;
    const char* end;

    std::string_view line() {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* stop = lf ? lf : end;
        std::string_view text(p, std::size_t(stop - p));
        p = lf ? lf + 1 : end;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    }
    void skip(int lines) {
        for (int i = 0; i < lines; ++i)
            line();
    }
    // Skips line breaks too, so a number may come from a later line; throws when none parses.
    template <class T> T number() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        T value{};
        const auto [stop, error] = std::from_chars(p, end, value);
        if (error != std::errc()) throw std::runtime_error("plain loader: bad number");
        p = stop;
        return value;
    }
    template <class T, class Element> void records(std::vector<Element>& into, int count) {
        into.resize(std::size_t(count > 0 ? count : 0));
        for (Element& e : into) {
            T a = number<T>(), b = number<T>(), c = number<T>();
            e = {a, b, c};
            line();
        }
    }
};

} // namespace

std::vector<MeshFrame> LoadPlainGms(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    Cursor c{text.data(), text.data() + text.size()};
    std::vector<MeshFrame> frames;
    while (c.p < c.end) {
        if (c.line() != "New object") continue;
        while (c.p < c.end && c.line() != "numverts numfaces") {
        }
        const int vertexCount = c.number<int>(), faceCount = c.number<int>();
        // Drops the rest of the counts line; otherwise the skip below would end before the section
        // heading and number() would throw on it.
        c.line();
        MeshFrame& f = frames.emplace_back();
        c.skip(1);
        c.records<float>(f.Vertices, vertexCount);
        // Passes the section's end line and the next heading.
        c.skip(2);
        c.records<std::int32_t>(f.Faces, faceCount);
        // Corners count from 1 in the file: 1 2 3 becomes 0 1 2.
        for (TFace& face : f.Faces)
            face = {face.a - 1, face.b - 1, face.c - 1};
        c.skip(2);
        c.records<float>(f.FaceNormals, faceCount);
        c.skip(2);
        c.records<float>(f.VertexNormals, vertexCount);
    }
    return frames;
}
