#include "QuakePlayer.h"

#include "ImportWarning.h"
#include "Md3File.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// animation.cfg's lines of numbers name these ranges, in this order (the last six only in
// players made for the team game).
constexpr const char* kAnimationNames[] = {
    "BOTH_DEATH1",    "BOTH_DEAD1",      "BOTH_DEATH2",  "BOTH_DEAD2",     "BOTH_DEATH3",
    "BOTH_DEAD3",     "TORSO_GESTURE",   "TORSO_ATTACK", "TORSO_ATTACK2",  "TORSO_DROP",
    "TORSO_RAISE",    "TORSO_STAND",     "TORSO_STAND2", "LEGS_WALKCR",    "LEGS_WALK",
    "LEGS_RUN",       "LEGS_BACK",       "LEGS_SWIM",    "LEGS_JUMP",      "LEGS_LAND",
    "LEGS_JUMPB",     "LEGS_LANDB",      "LEGS_IDLE",    "LEGS_IDLECR",    "LEGS_TURN",
    "TORSO_GETFLAG",  "TORSO_GUARDBASE", "TORSO_PATROL", "TORSO_FOLLOWME", "TORSO_AFFIRMATIVE",
    "TORSO_NEGATIVE",
};

// A range of more keyframes (or frames a second) than a player file can hold is a broken line.
constexpr int kMostKeyframes = 1024;
// As for any animation: more frames than half an hour at 60 a second is a mistaken --fps.
constexpr double kMostFrames = 100000;

struct Range {
    std::string Name;
    int First = 0; // keyframe of the part's own file
    int Count = 1;
    int Looping = 0; // the last keyframes the range loops over; 0 for none
    double Fps = 15.0;
};

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The ranges of animation.cfg; lines that start with a word (sex, footsteps, headoffset)
// and "//" comments carry nothing for the frames.
std::vector<Range> readConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw EImportError(path + ": cannot open the file");
    std::vector<Range> ranges;
    std::string line;
    while (std::getline(in, line) && ranges.size() < std::size(kAnimationNames)) {
        line = line.substr(0, line.find("//"));
        std::istringstream fields(line);
        Range r;
        if (!(fields >> r.First)) continue;
        if (!(fields >> r.Count >> r.Looping >> r.Fps) || r.First < 0 || r.First > kMostKeyframes ||
            r.Count == 0 || r.Count < -kMostKeyframes || r.Count > kMostKeyframes ||
            r.Looping < 0 || !(r.Fps > 0.0 && r.Fps <= kMostKeyframes))
            throw EImportError(path + ": a range line is not \"first count looping fps\": \"" +
                               line + "\"");
        r.Name = kAnimationNames[ranges.size()];
        ranges.push_back(r);
    }
    if (ranges.empty()) throw EImportError(path + ": no animation ranges in the file");
    // The legs' file leaves out the torso's ranges, which the numbers count all the same.
    const auto find = [&](const char* name) {
        return std::find_if(ranges.begin(), ranges.end(),
                            [name](const Range& r) { return r.Name == name; });
    };
    const auto legs = find("LEGS_WALKCR"), torso = find("TORSO_GESTURE");
    const int skip = legs != ranges.end() && torso != ranges.end() ? legs->First - torso->First : 0;
    for (Range& r : ranges)
        if (startsWith(r.Name, "LEGS_")) r.First -= skip;
    return ranges;
}

const Range& rangeNamed(const std::vector<Range>& ranges, const std::string& name,
                        const std::string& config) {
    for (const Range& r : ranges)
        if (r.Name == name) return r;
    std::string names;
    for (const Range& r : ranges)
        names += (names.empty() ? "" : ", ") + r.Name;
    throw EImportError(config + ": no animation \"" + name + "\"; the file holds " + names);
}

// The part's keyframe (with a share of the next one) at `seconds` into `range`; `cycle`
// repeats the range, as an idle half does under an animated one.
struct Keyframe {
    int At, Next;
    float Share;
};

Keyframe keyframeAt(const Range& range, double seconds, bool cycle) {
    const int count = std::abs(range.Count);
    double step = seconds * range.Fps;
    if (cycle) step = std::fmod(step, count);
    const int i = std::min(static_cast<int>(step), count - 1);
    const int looped = range.Looping > 0 ? count - std::min(range.Looping, count) : count - 1;
    int next = i + 1 < count ? i + 1 : (cycle ? 0 : looped);
    Keyframe k{i, next, static_cast<float>(std::clamp(step - i, 0.0, 1.0))};
    // A negative count plays its range backwards.
    const auto place = [&](int n) {
        return range.Count < 0 ? range.First + count - 1 - n : range.First + n;
    };
    return {place(k.At), place(k.Next), k.Share};
}

TVertex lerp(const TVertex& a, const TVertex& b, float s) {
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
}

TVertex unit(const TVertex& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? TVertex{v.x / length, v.y / length, v.z / length} : v;
}

// A frame of axes in the character's coordinates: where a part's own coordinates go.
struct Placement {
    TVertex Origin{0, 0, 0};
    TVertex Axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    TVertex turn(const TVertex& v) const {
        return {v.x * Axis[0].x + v.y * Axis[1].x + v.z * Axis[2].x,
                v.x * Axis[0].y + v.y * Axis[1].y + v.z * Axis[2].y,
                v.x * Axis[0].z + v.y * Axis[1].z + v.z * Axis[2].z};
    }
    TVertex apply(const TVertex& v) const {
        const TVertex t = turn(v);
        return {Origin.x + t.x, Origin.y + t.y, Origin.z + t.z};
    }
};

class Part {
public:
    explicit Part(const std::string& path) : path_(path), model_(ReadMd3(path)) {
        for (const Md3Surface& s : model_.Surfaces)
            if (s.HasShaders) {
                WarnLeftOut(path, "textures");
                break;
            }
    }

    int frameCount() const { return model_.FrameCount; }

    // The part's surfaces at keyframe `k`, placed, appended to `frame`.
    void append(MeshFrame& frame, const Keyframe& k, const Placement& place) const {
        for (const Md3Surface& s : model_.Surfaces) {
            const auto first = static_cast<std::int32_t>(frame.Vertices.size());
            const std::vector<TVertex>& a = s.Frames[clamp(k.At)];
            const std::vector<TVertex>& b = s.Frames[clamp(k.Next)];
            for (std::size_t v = 0; v < a.size(); ++v)
                frame.Vertices.push_back(place.apply(lerp(a[v], b[v], k.Share)));
            for (const TFace& f : s.Faces)
                frame.Faces.push_back({first + f.a, first + f.b, first + f.c});
        }
    }

    // Where the part that hangs at tag `name` goes at keyframe `k`, the part itself placed
    // at `place`.
    Placement tag(const std::string& name, const Keyframe& k, const Placement& place) const {
        const Md3Tag* a = model_.Tag(static_cast<int>(clamp(k.At)), name);
        const Md3Tag* b = model_.Tag(static_cast<int>(clamp(k.Next)), name);
        if (!a || !b) throw EImportError(path_ + ": no " + name + " to join the next part at");
        Placement out;
        out.Origin = place.apply(lerp(a->Origin, b->Origin, k.Share));
        for (int i = 0; i < 3; ++i)
            out.Axis[i] = place.turn(unit(lerp(a->Axis[i], b->Axis[i], k.Share)));
        return out;
    }

private:
    // A range past the file's keyframes holds the file's last.
    std::size_t clamp(int k) const {
        return static_cast<std::size_t>(std::clamp(k, 0, model_.FrameCount - 1));
    }

    std::string path_;
    Md3Model model_;
};

MeshFrame character(const Part& lower, const Part& upper, const Part& head, const Keyframe& legs,
                    const Keyframe& torso) {
    MeshFrame frame;
    const Placement standing;
    lower.append(frame, legs, standing);
    const Placement torsoPlace = lower.tag("tag_torso", legs, standing);
    upper.append(frame, torso, torsoPlace);
    head.append(frame, {0, 0, 0.0f}, upper.tag("tag_head", torso, torsoPlace));
    ComputeNormals(frame);
    return frame;
}

std::string lowerName(const fs::path& p) {
    std::string name = p.filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return name;
}

// The file `name` (in any case) in `folder`, or empty.
std::string fileIn(const fs::path& folder, const std::string& name) {
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
        if (e.is_regular_file(error) && lowerName(e.path()) == name) return e.path().string();
    return {};
}

// Where a file of a player goes by its name, or null for a file no player holds.
std::string* slotFor(PlayerFiles& files, const std::string& name) {
    if (name == "lower.md3") return &files.Lower;
    if (name == "upper.md3") return &files.Upper;
    if (name == "head.md3") return &files.Head;
    if (name == "animation.cfg") return &files.Config;
    return nullptr;
}

} // namespace

bool FindPlayer(const std::vector<std::string>& models, PlayerFiles& files) {
    std::error_code error;
    if (models.size() == 1 && fs::is_directory(models.front(), error)) {
        const fs::path folder = models.front();
        files = {fileIn(folder, "lower.md3"), fileIn(folder, "upper.md3"),
                 fileIn(folder, "head.md3"), fileIn(folder, "animation.cfg")};
        if (files.Lower.empty() || files.Upper.empty() || files.Head.empty())
            throw EImportError(models.front() +
                               ": a folder is a player only with lower.md3, upper.md3 and "
                               "head.md3 in it");
        return true;
    }
    if (models.size() != 3 && models.size() != 4) return false;
    PlayerFiles found;
    for (const std::string& m : models) {
        std::string* slot = slotFor(found, lowerName(m));
        if (!slot || !slot->empty()) return false;
        *slot = m;
    }
    if (found.Lower.empty() || found.Upper.empty() || found.Head.empty()) return false;
    if (found.Config.empty()) {
        const fs::path folder = fs::path(found.Lower).parent_path();
        found.Config = fileIn(folder.empty() ? fs::path(".") : folder, "animation.cfg");
    }
    files = found;
    return true;
}

std::vector<MeshFrame> ImportPlayer(const PlayerFiles& files, const std::string& animation,
                                    double fps, ImportProgress progress) {
    const Part lower(files.Lower), upper(files.Upper), head(files.Head);
    std::vector<MeshFrame> frames;
    if (files.Config.empty()) {
        if (!animation.empty())
            throw EImportError(files.Lower + ": no animation.cfg beside it names \"" + animation +
                               "\"");
        const int count = std::max(lower.frameCount(), upper.frameCount());
        for (int k = 0; k < count; ++k) {
            frames.push_back(character(lower, upper, head, {k, k, 0.0f}, {k, k, 0.0f}));
            progress(static_cast<std::size_t>(k) + 1, static_cast<std::size_t>(count));
        }
        return frames;
    }

    const std::vector<Range> ranges = readConfig(files.Config);
    const Range& played =
        rangeNamed(ranges, animation.empty() ? "TORSO_STAND" : animation, files.Config);
    const bool both = startsWith(played.Name, "BOTH_"), legsPlay = startsWith(played.Name, "LEGS_");
    const Range& legs = both || legsPlay ? played : rangeNamed(ranges, "LEGS_IDLE", files.Config);
    const Range& torso =
        both || !legsPlay ? played : rangeNamed(ranges, "TORSO_STAND", files.Config);
    const double seconds = std::abs(played.Count) / played.Fps;
    const double total = std::round(seconds * fps);
    if (!(total <= kMostFrames))
        throw EImportError(files.Config + ": " + played.Name +
                           " would take more than 100000 frames at this --fps");
    const auto count = static_cast<std::size_t>(std::max(1.0, total));
    for (std::size_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / fps;
        frames.push_back(character(lower, upper, head, keyframeAt(legs, t, &legs != &played),
                                   keyframeAt(torso, t, &torso != &played)));
        progress(k + 1, count);
    }
    return frames;
}
