#pragma once
// A Quake III player: legs (lower.md3), torso (upper.md3) and head (head.md3) in one
// folder, joined at their tags (the torso at the legs' tag_torso, the head at the torso's
// tag_head) keyframe by keyframe, with the named keyframe ranges of animation.cfg. Frames
// come out in the files' own axes (Z up, facing +X).

#include "MeshFrame.h"
#include "ModelImport.h"
#include "PlayerFiles.h"
#include "ReferenceRule.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The character playing `animation` (a name from animation.cfg or its index there; empty
// for the idle, LEGS_IDLE with TORSO_STAND repeated over it) at `fps`, the keyframes blended
// between. A BOTH_ range moves both halves, a TORSO_ range the torso over the legs' idle LEGS_IDLE,
// a LEGS_ range the legs under TORSO_STAND. Without animation.cfg: keyframe k of each part, one
// frame per keyframe.
// With `colours`, each surface wears the texture its part's default skin names
// (lower_default.skin ...: "SURFACE,TEXTURE" lines), or else the one its file names, read
// as the reference rule's `reach` allows. Without them, the textures left out are told,
// unless `plain` (drawn in the viewer's colours by choice).
std::vector<MeshFrame> ImportPlayer(const PlayerFiles& files, const std::string& animation,
                                    double fps, ImportProgress progress, bool colours = false,
                                    ReferenceReach reach = ReferenceReach::ModelFolder,
                                    bool plain = false);

// The keyframes [first, end) to read of an MD3 file that holds `count`.
using Md3Window = std::function<std::pair<std::size_t, std::size_t>(std::size_t count)>;

// A lone MD3 (a weapon, an item, a part on its own): the keyframes `window` names, its
// surfaces merged, in the file's own axes. Its colours, textures and warnings are a
// player's part's: with `colours` each surface wears what NAME_default.skin beside it
// names, else its own file's texture.
std::vector<MeshFrame> ImportMd3(const std::string& path, const Md3Window& window,
                                 ImportProgress progress, bool colours = false,
                                 ReferenceReach reach = ReferenceReach::ModelFolder,
                                 bool plain = false);
