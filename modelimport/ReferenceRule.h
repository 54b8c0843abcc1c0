#pragma once
// Which files a model may have the import read besides itself. A downloaded model is
// untrusted, and so is every file it names (a glTF's buffers, an OBJ's material library,
// textures): by default only files in the model's own folder and below it are read. A
// reference that leaves the folder (an absolute path, one through "..", a symlink that
// points out) is refused, and what it held is left out with a warning, or the import
// fails with the reason where the frames need it.
//
// The import child asks ReferenceAllowed before its file layer opens anything
// (ReferenceGuard, for assimp), and has the kernel hold it to ReadableRoots too (Landlock,
// where the kernel has it), so a reader that opens files on its own is held as well.

#include <string>
#include <vector>

enum class ReferenceReach {
    ModelFolder, // the model's folder and below: the default
    Anywhere,    // any file its user may read: --read-anywhere
    ModelOnly,   // the model file alone: the thumbnailer's
};

// Whether `reference`, a path as a reader opens it (absolute, or from the working
// folder), may be read for `model` (a model file, or a Quake III player's folder, whose
// own folder is itself). The model file itself is always allowed. Symlinks are followed
// to where they lead.
bool ReferenceAllowed(const std::string& model, const std::string& reference, ReferenceReach reach);

// What the kernel lets the import of `models` read: folders to read beneath, and files.
struct ReadableRoots {
    std::vector<std::string> Folders;
    std::vector<std::string> Files;
};
ReadableRoots ReadableRootsOf(const std::vector<std::string>& models, ReferenceReach reach);

// A refused reference named as the model named it (relative to the model's folder where
// the reader put that in front), as what it is where its name tells, and why, for the
// default reach with how to read it anyway.
// The import's error where the frames need it: "buffer ../secret.bin outside the model's
// folder; --read-anywhere to read it", "buffer tri.bin not read: only the model file
// itself is read".
std::string RefusalError(const std::string& model, const std::string& reference,
                         ReferenceReach reach);
// The warning where it is left out: "buffer /etc/passwd outside the model's folder: left
// out; --read-anywhere to read it".
std::string RefusalWarning(const std::string& model, const std::string& reference,
                           ReferenceReach reach);
