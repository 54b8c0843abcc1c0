#pragma once
// A Quake III player's files: legs (lower.md3), torso (upper.md3) and head (head.md3) in
// one folder, and the named keyframe ranges of its animation.cfg.

#include <string>
#include <vector>

struct PlayerFiles {
    std::string Lower, Upper, Head;
    std::string Config; // empty when the folder has no animation.cfg
};

// The player `models` names, a folder holding the three parts or the three part files
// themselves (animation.cfg beside them or among them); false for anything else. Throws
// EImportError for a folder without the three parts.
bool FindPlayer(const std::vector<std::string>& models, PlayerFiles& files);

// One of animation.cfg's ranges, its first keyframe counted in its part's own file.
struct PlayerRange {
    std::string Name;
    int First = 0; // keyframe of the part's own file
    int Count = 1;
    int Looping = 0; // the last keyframes the range loops over; 0 for none
    double Fps = 15.0;
};

// The ranges of animation.cfg, named in the format's order; lines that start with a word
// (sex, footsteps, headoffset) and "//" comments carry nothing for the frames. Throws
// EImportError for a line that is no range.
std::vector<PlayerRange> ReadAnimationConfig(const std::string& path);
