/*
 * Makes frames from MD3 files, either a player joined from three parts or one file alone. Each
 * Part reads its file once; Append then adds its surfaces, blended between two keyframes, to a
 * frame, and Tag tells where the next part hangs. For a player, ReadAnimationConfig's ranges and
 * the time of each frame give the keyframes of legs and torso through KeyframeAt. With colours,
 * one PlayerLook collects the materials while the parts are constructed; it must be emptied by
 * Take after the last part, and the frames then share the result.
 */
#include "QuakePlayer.h"

#include "FileAnyCase.h"
#include "ImportWarning.h"
#include "Md3File.h"
#include "ModelBytes.h"
#include "PlayerFiles.h"
#include "TextureImages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

// As for any animation: more frames than half an hour at 60 a second is a mistaken --fps.
constexpr double kMostFrames = 100000;

// The result refers into `ranges`, which must outlive it; PlayerFrames also compares the addresses
// of such results.
const PlayerRange& RangeNamed(const std::vector<PlayerRange>& ranges, const std::string& name,
                              const std::string& config) {
    for (const PlayerRange& r : ranges)
        if (r.Name == name) return r;
    // By index, as `gms info` numbers them.
    std::size_t index = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, index);
    // The whole text must be a number within the list: "3" is the fourth range, while "3x" and
    // "-1" go on to the error that lists the names.
    if (error == std::errc() && stop == end && index < ranges.size()) return ranges[index];
    std::string names;
    for (const PlayerRange& r : ranges)
        names += (names.empty() ? "" : ", ") + r.Name;
    throw EImportError(config + ": no animation \"" + name + "\"; the file holds " + names);
}

// The part's keyframe (with a share of the next one) at `seconds` into `range`; `cycle`
// repeats the range, as an idle half does under an animated one.
struct Keyframe {
    // KeyframeAt returns these as keyframes of the part's own file; Share runs from 0, all At, to
    // 1, all Next.
    int At, Next;
    float Share;
};

// Works first in steps from the range's start, then maps them to the file. At 20 keyframes a
// second, 0.125 seconds is step 2.5: keyframe 2, next 3, share 0.5.
Keyframe KeyframeAt(const PlayerRange& range, double seconds, bool cycle) {
    const int count = std::abs(range.Count);
    double step = seconds * range.Fps;
    if (cycle) step = std::fmod(step, count);
    // Without `cycle` a time past the end stays on the last keyframe; with it, fmod has already
    // brought the step below count.
    const int i = std::min(static_cast<int>(step), count - 1);
    // Where the last keyframe leads. With 10 keyframes of which 4 loop, keyframe 9 blends towards
    // 6; with no looping it blends with itself and so holds still. A Looping above count is cut to
    // it, which gives keyframe 0.
    const int looped = range.Looping > 0 ? count - std::min(range.Looping, count) : count - 1;
    int next = i + 1 < count ? i + 1 : (cycle ? 0 : looped);
    // A step beyond the range leaves step - i above 1, and an unclamped share would carry the
    // blend past the next keyframe.
    Keyframe k{i, next, static_cast<float>(std::clamp(step - i, 0.0, 1.0))};
    // A negative count plays its range backwards.
    const auto place = [&](int n) {
        // With First 20 and Count -10, step 0 is keyframe 29 and step 9 is keyframe 20.
        return range.Count < 0 ? range.First + count - 1 - n : range.First + n;
    };
    return {place(k.At), place(k.Next), k.Share};
}

TVertex Lerp(const TVertex& a, const TVertex& b, float s) {
    return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
}

// A blend of two unit axes is shorter than one: halfway between perpendicular ones it is about
// 0.71 long, which would shrink the part hung there. A zero vector comes back as it is, to avoid
// dividing by zero.
TVertex Unit(const TVertex& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? TVertex{v.x / length, v.y / length, v.z / length} : v;
}

// A frame of axes in the character's coordinates: where a part's own coordinates go.
struct Placement {
    // The defaults change nothing: a part placed so keeps its own coordinates.
    TVertex Origin{0, 0, 0};
    TVertex Axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // For directions: the origin stays out, so axes can be passed through it as well as points,
    // which Apply then moves.
    TVertex Turn(const TVertex& v) const {
        return {v.x * Axis[0].x + v.y * Axis[1].x + v.z * Axis[2].x,
                v.x * Axis[0].y + v.y * Axis[1].y + v.z * Axis[2].y,
                v.x * Axis[0].z + v.y * Axis[1].z + v.z * Axis[2].z};
    }
    TVertex Apply(const TVertex& v) const {
        const TVertex t = Turn(v);
        return {Origin.x + t.x, Origin.y + t.y, Origin.z + t.z};
    }
};

// The surfaces' textures of a part's skin: "SURFACE,TEXTURE" lines (a tag's line names
// none); empty when the part has no default skin beside it. The skin is named after the
// part in any case, as the parts themselves are found.
std::vector<std::pair<std::string, std::string>> ReadSkin(const std::string& part,
                                                          ReferenceReach reach) {
    const std::filesystem::path path(part);
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    const std::string skin = FileAnyCase(folder, path.stem().string() + "_default.skin");
    std::vector<std::pair<std::string, std::string>> surfaces;
    // The skin is a file besides the model, so the reference rule is asked before it is opened; a
    // refusal here gives an empty list.
    if (skin.empty() || !ReferenceAllowed(part, skin, reach)) return surfaces;
    const std::optional<std::string> text = ReadModelFile(skin);
    if (!text) return surfaces;
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(at, end - at);
        at = end + 1;
        // Trailing returns and blanks would otherwise become part of the texture's name.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const std::size_t comma = line.find(',');
        // Split at the first comma. "tag_head," has nothing after it and is dropped.
        if (comma != std::string::npos && comma + 1 < line.size())
            surfaces.emplace_back(line.substr(0, comma), line.substr(comma + 1));
    }
    return surfaces;
}

// What colours a player: one material for each texture its surfaces wear.
class PlayerLook {
public:
    PlayerLook(const std::string& lower, ReferenceReach reach)
        : store_(lower, reach), reach_(reach) {}

    // The material of each of the part's surfaces.
    std::vector<std::uint32_t> MaterialsOf(const std::string& part, const Md3Model& model) {
        // Read once per part, then matched to each surface by its exact name.
        const auto skin = ReadSkin(part, reach_);
        std::vector<std::uint32_t> out;
        for (const Md3Surface& s : model.Surfaces) {
            // The name stored in the model serves unless the skin has one for this surface; if the
            // skin names the surface twice, the later line wins.
            std::string texture = s.Shader;
            for (const auto& [surface, name] : skin)
                if (surface == s.Name) texture = name;
            out.push_back(MaterialFor(texture));
        }
        return out;
    }

    // Call once, after the last MaterialsOf: the materials are moved out while names_ stays, so an
    // index given out later would not fit what is left.
    std::shared_ptr<const ModelMaterials> Take() {
        auto m = std::make_shared<ModelMaterials>();
        m->Materials = std::move(materials_);
        m->Textures = store_.Take();
        return m;
    }

private:
    std::uint32_t MaterialFor(const std::string& texture) {
        // names_ and materials_ grow together, so an index in one serves the other. As the parts
        // of a player share one PlayerLook, a texture worn by two parts gives one material.
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == texture) return static_cast<std::uint32_t>(i);
        Material m;
        // Surfaces without a texture name also share one material, whose Texture keeps its
        // default.
        if (!texture.empty()) m.Texture = store_.FromFile(texture);
        names_.push_back(texture);
        materials_.push_back(m);
        return static_cast<std::uint32_t>(materials_.size() - 1);
    }

    TextureStore store_;
    ReferenceReach reach_;
    std::vector<std::string> names_; // the texture of each material
    std::vector<Material> materials_;
};

// One MD3 file, read in the constructor and not changed afterwards. The PlayerLook is used only
// during construction; what stays is the material index of each surface, and an empty list means
// no colours.
class Part {
public:
    // Without `look`, the textures left out are told, unless `plain`.
    Part(const std::string& path, PlayerLook* look, bool plain)
        : path_(path), model_(ReadMd3(path)) {
        if (look) {
            materials_ = look->MaterialsOf(path, model_);
            return;
        }
        for (const Md3Surface& s : model_.Surfaces)
            if (s.HasShaders) {
                // One surface with shaders is enough, so the loop stops and a part gives this
                // warning at most once.
                WarnLeftOut(path, "textures", false, plain);
                break;
            }
    }

    int FrameCount() const { return model_.FrameCount; }

    // The part's surfaces at keyframe `k`, placed, appended to `frame`.
    void Append(MeshFrame& frame, const Keyframe& k, const Placement& place) const {
        for (const Md3Surface& s : model_.Surfaces) {
            // A surface's faces count its vertices from 0, so they are shifted by what the frame
            // already holds: after 100 vertices, face 0, 1, 2 becomes 100, 101, 102.
            const auto first = static_cast<std::int32_t>(frame.Vertices.size());
            const std::vector<TVertex>& a = s.Frames[Clamp(k.At)];
            const std::vector<TVertex>& b = s.Frames[Clamp(k.Next)];
            // Both keyframes are walked by the first one's size, which relies on a surface having
            // the same number of vertices in each of its frames.
            for (std::size_t v = 0; v < a.size(); ++v)
                frame.Vertices.push_back(place.Apply(Lerp(a[v], b[v], k.Share)));
            for (const TFace& f : s.Faces)
                frame.Faces.push_back({first + f.a, first + f.b, first + f.c});
            if (materials_.empty()) continue;
            FrameColours& colours = frame.Colours;
            // Added in the same surface order as the vertices above, to keep the two lists in
            // step.
            colours.TexturePoints.insert(colours.TexturePoints.end(), s.Points.begin(),
                                         s.Points.end());
            // resize fills only the new entries, so earlier surfaces keep their materials: from
            // 200 to 250 faces, entries 200 to 249 get this one. The address difference is the
            // surface's index in the model, which works because `s` is a reference, not a copy.
            colours.FaceMaterials.resize(frame.Faces.size(),
                                         materials_[&s - model_.Surfaces.data()]);
        }
    }

    // Where the part that hangs at tag `name` goes at keyframe `k`, the part itself placed
    // at `place`.
    Placement Tag(const std::string& name, const Keyframe& k, const Placement& place) const {
        // The tag is looked up in both keyframes, since its place is blended just like the
        // vertices; missing in either one, the parts cannot be joined.
        const Md3Tag* a = model_.Tag(static_cast<int>(Clamp(k.At)), name);
        const Md3Tag* b = model_.Tag(static_cast<int>(Clamp(k.Next)), name);
        if (!a || !b) throw EImportError(path_ + ": no " + name + " to join the next part at");
        Placement out;
        // The origin is a point and takes the whole placement, the axes below only its turn. As
        // `place` already holds the parts beneath, the result is in the character's coordinates.
        out.Origin = place.Apply(Lerp(a->Origin, b->Origin, k.Share));
        for (int i = 0; i < 3; ++i)
            out.Axis[i] = place.Turn(Unit(Lerp(a->Axis[i], b->Axis[i], k.Share)));
        return out;
    }

private:
    // A range past the file's keyframes holds the file's last.
    std::size_t Clamp(int k) const {
        // This also brings a negative keyframe, which the shift of the legs' ranges can leave, up
        // to 0.
        return static_cast<std::size_t>(std::clamp(k, 0, model_.FrameCount - 1));
    }

    std::string path_;
    Md3Model model_;
    std::vector<std::uint32_t> materials_; // each surface's, with colours
};

// The chain runs upwards: the legs stand unplaced, the torso hangs at their tag_torso, the head at
// the torso's tag_head. Each tag is read at the same keyframe as the part that carries it, or the
// joint would come apart. The head stays at its first keyframe.
MeshFrame Character(const Part& lower, const Part& upper, const Part& head, const Keyframe& legs,
                    const Keyframe& torso) {
    MeshFrame frame;
    const Placement standing;
    lower.Append(frame, legs, standing);
    const Placement torsoPlace = lower.Tag("tag_torso", legs, standing);
    upper.Append(frame, torso, torsoPlace);
    head.Append(frame, {0, 0, 0.0f}, upper.Tag("tag_head", torso, torsoPlace));
    // Only after the last part, when the vertices and faces are complete.
    ComputeNormals(frame);
    return frame;
}

std::vector<MeshFrame> PlayerFrames(const Part& lower, const Part& upper, const Part& head,
                                    const PlayerFiles& files, const std::string& animation,
                                    double fps, ImportProgress progress) {
    // `progress` is called without a test in both branches below, so it must hold a function.
    std::vector<MeshFrame> frames;
    if (files.Config.empty()) {
        if (!animation.empty())
            throw EImportError(files.Lower + ": no animation.cfg beside it names \"" + animation +
                               "\"");
        // Without ranges the two files are played side by side, keyframe by keyframe. With 100
        // keyframes in the legs and 80 in the torso there are 100 frames, and the torso holds its
        // last from the 81st on.
        const int count = std::max(lower.FrameCount(), upper.FrameCount());
        for (int k = 0; k < count; ++k) {
            frames.push_back(Character(lower, upper, head, {k, k, 0.0f}, {k, k, 0.0f}));
            progress(static_cast<std::size_t>(k) + 1, static_cast<std::size_t>(count));
        }
        return frames;
    }

    const std::vector<PlayerRange> ranges = ReadAnimationConfig(files.Config);
    // LEGS_IDLE is the 23rd name, so a configuration with fewer ranges has none and this throws
    // unless another animation is asked for.
    const PlayerRange& played =
        RangeNamed(ranges, animation.empty() ? "LEGS_IDLE" : animation, files.Config);
    const bool both = played.Name.starts_with("BOTH_"), legsPlay = played.Name.starts_with("LEGS_");
    // A BOTH_ range drives both halves. A LEGS_ range leaves the torso in TORSO_STAND, and any
    // other range moves the torso over LEGS_IDLE; the half not played needs its range in the file
    // too.
    const PlayerRange& legs =
        both || legsPlay ? played : RangeNamed(ranges, "LEGS_IDLE", files.Config);
    const PlayerRange& torso =
        both || !legsPlay ? played : RangeNamed(ranges, "TORSO_STAND", files.Config);
    // 30 keyframes at 15 a second last 2 seconds, which at 60 fps makes 120 frames. The sign of
    // Count gives only the direction, hence abs.
    const double seconds = std::abs(played.Count) / played.Fps;
    const double total = std::round(seconds * fps);
    // Written as a negation so that NaN is refused as well, before the conversion to an integer.
    if (!(total <= kMostFrames))
        throw EImportError(files.Config + ": " + played.Name +
                           " would take more than 100000 frames at this --fps");
    // A range too short for one frame at this rate still gives its first pose.
    const auto count = static_cast<std::size_t>(std::max(1.0, total));
    for (std::size_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / fps;
        // The addresses tell which half is the one played: it runs through its range once, while
        // the other repeats its own for as long as that takes.
        frames.push_back(Character(lower, upper, head, KeyframeAt(legs, t, &legs != &played),
                                   KeyframeAt(torso, t, &torso != &played)));
        progress(k + 1, count);
    }
    return frames;
}

} // namespace

std::vector<MeshFrame> ImportPlayer(const PlayerFiles& files, const std::string& animation,
                                    double fps, ImportProgress progress, bool colours,
                                    ReferenceReach reach, bool plain) {
    std::optional<PlayerLook> look;
    if (colours) look.emplace(files.Lower, reach);
    PlayerLook* wear = look ? &*look : nullptr;
    // Constructed in this order, which also numbers the materials: the legs' first, then those the
    // torso and the head add.
    const Part lower(files.Lower, wear, plain), upper(files.Upper, wear, plain),
        head(files.Head, wear, plain);
    std::shared_ptr<const ModelMaterials> materials;
    if (look) materials = look->Take();
    std::vector<MeshFrame> frames =
        PlayerFrames(lower, upper, head, files, animation, fps, progress);
    // The frames share one set of materials through the pointer; it is null when no colours were
    // asked for.
    for (MeshFrame& frame : frames)
        frame.Materials = materials;
    return frames;
}

std::vector<MeshFrame> ImportMd3(const std::string& path, const Md3Window& window,
                                 ImportProgress progress, bool colours, ReferenceReach reach,
                                 bool plain) {
    std::optional<PlayerLook> look;
    if (colours) look.emplace(path, reach);
    const Part part(path, look ? &*look : nullptr, plain);
    std::shared_ptr<const ModelMaterials> materials;
    if (look) materials = look->Take();
    // The window is asked only once the file's keyframe count is known, and answers with a first
    // frame and an end that is not included.
    const auto [first, end] = window(static_cast<std::size_t>(part.FrameCount()));
    std::vector<MeshFrame> frames;
    for (std::size_t k = first; k < end; ++k) {
        MeshFrame& frame = frames.emplace_back();
        const int at = static_cast<int>(k);
        // Keyframe and next are the same and the share is 0, so the stored pose comes out
        // unblended and in the file's own coordinates.
        part.Append(frame, {at, at, 0.0f}, Placement());
        ComputeNormals(frame);
        frame.Materials = materials;
        // Counted from the window's start: for keyframes 10 to 19 the calls run from 1 to 10 of
        // 10. A window of a single frame makes no call here.
        if (end - first != 1) progress(k + 1 - first, end - first);
    }
    return frames;
}
