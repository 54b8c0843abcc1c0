#include "Info.h"

#include "Batch.h"
#include "Facing.h"

#include "FanOut.h"
#include "InputFile.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "PlayerFiles.h"
#include "Progress.h"
#include "VisibleText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

namespace {

// A Single in its shortest form that reads back the same, and JSON's null for what JSON
// cannot hold.
std::string Number(double value, bool json) {
    if (!std::isfinite(value))
        return json ? "null" : (value > 0 ? "inf" : value < 0 ? "-inf" : "nan");
    char text[32];
    // Narrowed to float first: a Single of 0.1 widened to double is 0.10000000149..., yet prints
    // as 0.1. to_chars ignores the locale, so the decimal sign stays a point, as JSON needs.
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    return std::string(text, end);
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The least and the most of a value over the frames: Singles, or counts in whole digits
// (a float's shortest form would print 100000 faces as 1e+05).
struct Range {
    bool Counts = false;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    std::string Text(bool json) const {
        if (json) return "{\"min\":" + Shown(low, true) + ",\"max\":" + Shown(high, true) + "}";
        return low == high ? Shown(low, false) : Shown(low, false) + " to " + Shown(high, false);
    }

private:
    std::string Shown(double v, bool json) const {
        return Counts ? std::to_string(static_cast<std::int64_t>(v)) : Number(v, json);
    }
};

// The lines of one file's entry: a name and a value, as text or as JSON members.
class Entry {
public:
    // The JSON object is left open here so that Add can append members; Done closes it in the copy
    // it returns.
    Entry(const std::string& path, bool json) : json_(json) {
        if (json)
            text_ = "{\"file\":" + Quoted(path);
        else
            text_ = path + "\n";
    }
    void Add(const char* name, const std::string& text, const std::string& jsonValue) {
        // The name goes in unescaped and jsonValue must already be valid JSON. In text, values
        // line up after 14 characters: "faces" gets 2 spaces before it and 12 - 5 = 7 after. The
        // cap of 11 leaves at least one space and keeps the unsigned subtraction from wrapping.
        if (json_)
            text_ += std::string(",\"") + name + "\":" + jsonValue;
        else
            text_ += "  " + std::string(name) +
                     std::string(12 - std::min<std::size_t>(11, std::strlen(name)), ' ') + text +
                     "\n";
    }
    std::string Done() const { return json_ ? text_ + "}" : text_; }

private:
    bool json_;
    std::string text_;
};

struct FrameBox {
    // A frame without a single vertex keeps low above high, which GmsEntry tests for.
    float low[3] = {kHuge, kHuge, kHuge};
    float high[3] = {-kHuge, -kHuge, -kHuge};
    static constexpr float kHuge = std::numeric_limits<float>::infinity();
};

// Branch-free, so it runs at the speed of memory; a NaN never compares and is left out.
// The vertices a short file does not hold read as 0; they are not walked.
FrameBox BoxOf(const TGLMesh& frame) {
    FrameBox b;
    if (frame.HeldVertices < frame.VertexCount)
        for (int k = 0; k < 3; ++k)
            b.low[k] = b.high[k] = 0.0f;
    for (std::int32_t i = 0; i < frame.HeldVertices; ++i) {
        const float c[3] = {frame.Vertices[i].x, frame.Vertices[i].y, frame.Vertices[i].z};
        for (int k = 0; k < 3; ++k) {
            b.low[k] = c[k] < b.low[k] ? c[k] : b.low[k];
            b.high[k] = c[k] > b.high[k] ? c[k] : b.high[k];
        }
    }
    return b;
}

// The boxes of a large animation's frames, on as many threads as there are cores: one
// thread reads memory too slowly to keep up with the reader, which loads on all of them.
std::vector<FrameBox> BoxesOf(const std::vector<TGLMesh*>& frames) {
    std::vector<FrameBox> boxes(frames.size());
    // Each frame writes only its own slot, sized beforehand, so the threads need no lock and the
    // order stays that of the frames.
    FanOut().Run(frames.size(), [&](std::size_t f, int) { boxes[f] = BoxOf(*frames[f]); });
    return boxes;
}

std::string GmsEntry(const std::string& path, bool json) {
    TGLMultyMesh animation;
    GmsLoadReport report;
    const auto start = std::chrono::steady_clock::now();
    LoadGmsInput(animation, path, &report);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Range vertices{true}, faces{true}, extent, supplied{true};
    Range box[3];
    bool short_ = false; // a frame claims more vertices than the file gives it
    for (std::size_t f = 0; f < animation.Meshes->size(); ++f) {
        const TGLMesh* frame = (*animation.Meshes)[f];
        vertices.Add(frame->VertexCount);
        faces.Add(frame->FaceCount);
        extent.Add(frame->Extent);
        const std::int64_t read = report.Blocks[f].RecordsRead[kGmsVertices];
        supplied.Add(static_cast<double>(read));
        short_ = short_ || read < frame->VertexCount;
    }
    for (const FrameBox& b : BoxesOf(*animation.Meshes))
        for (int k = 0; k < 3; ++k)
            if (b.low[k] <= b.high[k]) {
                box[k].Add(b.low[k]);
                box[k].Add(b.high[k]);
            }
    std::int64_t dropped = 0;
    for (const GmsDroppedFace& d : report.DroppedFaces)
        dropped += d.Count;

    Entry e(path, json);
    const int frames = animation.FrameCount();
    e.Add("format", "GMS", "\"gms\"");
    e.Add("frames", std::to_string(frames), std::to_string(frames));
    const char* differ = vertices.low != vertices.high ? " (the frames differ)" : "";
    e.Add("vertices", vertices.Text(false) + differ, vertices.Text(true));
    if (short_)
        e.Add("supplied", supplied.Text(false) + " (the file holds fewer vertices than it claims)",
              supplied.Text(true));
    e.Add("faces", faces.Text(false), faces.Text(true));
    e.Add("extent", extent.Text(false), extent.Text(true));
    if (box[0].low <= box[0].high) {
        const auto corner = [&](bool high, bool asJson) {
            std::string out = asJson ? "[" : "(";
            for (int k = 0; k < 3; ++k)
                out += (k ? ", " : "") + Number(high ? box[k].high : box[k].low, asJson);
            return out + (asJson ? "]" : ")");
        };
        e.Add("box", corner(false, false) + " to " + corner(true, false),
              "{\"min\":" + corner(false, true) + ",\"max\":" + corner(true, true) + "}");
    }
    e.Add("dropped", std::to_string(dropped) + " faces", std::to_string(dropped));
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    e.Add("size", std::to_string(bytes) + " bytes", std::to_string(bytes));
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    e.Add("load", std::string(time) + " s", time);
    return e.Done();
}

std::string ModelEntry(const std::string& path, bool json, const ImportLimits& limits) {
    const ModelDescription model = DescribeModel(path, limits);
    Entry e(path, json);
    e.Add("format", "a model, read through assimp", "\"model\"");
    e.Add("meshes", std::to_string(model.Meshes), std::to_string(model.Meshes));
    e.Add("vertices", std::to_string(model.Vertices), std::to_string(model.Vertices));
    e.Add("faces", std::to_string(model.Faces), std::to_string(model.Faces));
    if (model.Keyframes > 0)
        e.Add("keyframes", std::to_string(model.Keyframes), std::to_string(model.Keyframes));
    std::string text, array = "[";
    for (std::size_t i = 0; i < model.Animations.size(); ++i) {
        const ModelAnimation& a = model.Animations[i];
        text += (i ? "\n              " : "") + std::to_string(i) + " \"" + VisibleText(a.Name) +
                "\", " + Number(a.Seconds, false) + " s";
        array += std::string(i ? "," : "") + "{\"index\":" + std::to_string(i) +
                 ",\"name\":" + Quoted(a.Name) + ",\"seconds\":" + Number(a.Seconds, true) + "}";
    }
    e.Add("animations", model.Animations.empty() ? "none" : text, array + "]");
    e.Add("axes", model.Axes, Quoted(model.Axes));
    return e.Done();
}

std::string PlayerEntry(const std::string& path, const PlayerFiles& files, bool json) {
    Entry e(path, json);
    e.Add("format", "a Quake III player: lower.md3, upper.md3, head.md3", "\"player\"");
    std::string text, array = "[";
    const std::vector<PlayerRange> ranges =
        files.Config.empty() ? std::vector<PlayerRange>() : ReadAnimationConfig(files.Config);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const double seconds = std::abs(ranges[i].Count) / ranges[i].Fps;
        const std::string& name = ranges[i].Name;
        text += (i ? "\n              " : "") + std::to_string(i) + " \"" + VisibleText(name) +
                "\", " + Number(seconds, false) + " s";
        array += std::string(i ? "," : "") + "{\"index\":" + std::to_string(i) +
                 ",\"name\":" + Quoted(name) + ",\"seconds\":" + Number(seconds, true) + "}";
    }
    e.Add("animations", ranges.empty() ? "none (no animation.cfg)" : text, array + "]");
    const std::string axes = AxesOfFormat(files.Lower, "IDP3").Rule;
    e.Add("axes", axes, Quoted(axes));
    return e.Done();
}

// A player is read here, in this process: only its folder and its animation.cfg's text.
std::string Entry(const std::string& path, bool json, const ImportLimits& limits) {
    if (KindOfFile(path) == FileKind::Gms) return GmsEntry(path, json);
    PlayerFiles player;
    if (FindPlayer({path}, player)) return PlayerEntry(path, player, json);
    RequireInputFile(path);
    return ModelEntry(path, json, limits);
}

} // namespace

int RunInfo(const std::vector<std::string>& paths, bool json, const ImportLimits& limits,
            bool batch) {
    // The files are read on every core, a file on each; their entries and failures are
    // told in the files' order.
    std::vector<std::string> found(paths.size()), failures(paths.size());
    std::mutex mutex;
    std::size_t done = 0;
    FanOut().Run(paths.size(), [&](std::size_t i, int) {
        try {
            found[i] = Entry(paths[i], json, limits);
        } catch (const std::exception& e) {
            failures[i] = e.what();
        }
        if (batch) {
            const std::lock_guard lock(mutex);
            ShowProgressIn("files", ++done, paths.size());
        }
    });
    std::size_t failed = 0;
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (failures[i].empty()) {
            entries.push_back(std::move(found[i]));
            continue;
        }
        std::fprintf(stderr, "gms: %s\n", failures[i].c_str());
        ++failed;
        if (json)
            entries.push_back("{\"file\":" + Quoted(paths[i]) +
                              ",\"error\":" + Quoted(failures[i]) + "}");
    }
    if (json) {
        std::string out = "[";
        for (std::size_t i = 0; i < entries.size(); ++i)
            out += (i ? ",\n" : "\n") + entries[i];
        std::printf("%s\n]\n", out.c_str());
    } else {
        for (std::size_t i = 0; i < entries.size(); ++i)
            std::printf("%s%s", i ? "\n" : "", entries[i].c_str());
    }
    if (batch) PrintBatchSummary(paths.size(), failed);
    return failed > 0 ? 1 : 0;
}
