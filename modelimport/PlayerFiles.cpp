/*
 * Decides whether a list of models is a player and reads the keyframe ranges of its configuration.
 * FindPlayer takes either a folder or three or four loose files, matching names in any case, and
 * fills a PlayerFiles whose Config may stay empty. ReadAnimationConfig then turns that
 * configuration into named ranges, where a line's position among the range lines gives its name,
 * and shifts the legs' ranges to count in their own file.
 */
#include "PlayerFiles.h"

#include "FileAnyCase.h"
#include "FileNames.h"
#include "ModelImport.h"

#include <algorithm>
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

// Where a file of a player goes by its name, or null for a file no player holds.
std::string* SlotFor(PlayerFiles& files, const std::string& name) {
    // The comparison is exact, so the caller passes the name in lower case. The pointer leads into
    // `files` and is valid as long as that object.
    if (name == "lower.md3") return &files.Lower;
    if (name == "upper.md3") return &files.Upper;
    if (name == "head.md3") return &files.Head;
    if (name == "animation.cfg") return &files.Config;
    return nullptr;
}

} // namespace

std::vector<PlayerRange> ReadAnimationConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw EImportError(path + ": cannot open the file");
    std::vector<PlayerRange> ranges;
    std::string line;
    // Stops after 31 ranges, the size of the name table, so the index into it below stays in
    // bounds; later lines are not looked at.
    while (std::getline(in, line) && ranges.size() < std::size(kAnimationNames)) {
        // Without a comment find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find("//"));
        std::istringstream fields(line);
        PlayerRange r;
        // Blank lines and lines begun with a word fail here and take no name from the table.
        if (!(fields >> r.First)) continue;
        // Count may be negative, which KeyframeAt plays backwards, but not 0. The test of Fps is
        // written as a negation so that NaN fails it too.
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
                            [name](const PlayerRange& r) { return r.Name == name; });
    };
    const auto legs = find("LEGS_WALKCR"), torso = find("TORSO_GESTURE");
    // Taken before the loop changes the range `legs` points at. With TORSO_GESTURE at 90 and
    // LEGS_WALKCR at 153 the shift is 63, so LEGS_WALKCR starts at 90 in the legs' file. If either
    // range is absent nothing is shifted.
    const int skip = legs != ranges.end() && torso != ranges.end() ? legs->First - torso->First : 0;
    for (PlayerRange& r : ranges)
        if (r.Name.starts_with("LEGS_")) r.First -= skip;
    return ranges;
}

bool FindPlayer(const std::vector<std::string>& models, PlayerFiles& files) {
    std::error_code error;
    // The error_code overload makes a path that cannot be examined simply no folder, where the
    // other would throw.
    if (models.size() == 1 && fs::is_directory(models.front(), error)) {
        const std::string& folder = models.front();
        files = {FileAnyCase(folder, "lower.md3"), FileAnyCase(folder, "upper.md3"),
                 FileAnyCase(folder, "head.md3"), FileAnyCase(folder, "animation.cfg")};
        if (files.Lower.empty() || files.Upper.empty() || files.Head.empty())
            throw EImportError(models.front() +
                               ": a folder is a player only with lower.md3, upper.md3 and "
                               "head.md3 in it");
        return true;
    }
    if (models.size() != 3 && models.size() != 4) return false;
    PlayerFiles found;
    for (const std::string& m : models) {
        std::string* slot = SlotFor(found, LowerCase(fs::path(m).filename().string()));
        // A foreign name or a second file for the same part means these are ordinary models, so
        // the answer is false, not an error.
        if (!slot || !slot->empty()) return false;
        *slot = m;
    }
    if (found.Lower.empty() || found.Upper.empty() || found.Head.empty()) return false;
    if (found.Config.empty()) {
        const std::string folder = fs::path(found.Lower).parent_path().string();
        // A bare file name has an empty parent path, which stands for the current folder.
        found.Config = FileAnyCase(folder.empty() ? "." : folder, "animation.cfg");
    }
    // Assigned only now, so a false answer leaves the caller's `files` untouched.
    files = found;
    return true;
}
