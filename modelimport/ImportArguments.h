#pragma once
// ImportOptions as the import child's command line, and back: every field the child
// needs, so a new field is one line in each direction (ImportArguments.cpp). And the
// options a user gives the import on a command line, read by one piece of code for
// `gms import` and the viewer alike.

#include "ModelImport.h"

#include <string>
#include <vector>

std::vector<std::string> ImportArguments(const ImportOptions& options);

// Throws std::invalid_argument for a command line that ImportArguments did not make.
ImportOptions ImportOptionsFrom(const std::vector<std::string>& arguments);

// The reach as one word of the child's command line ("folder", "anywhere", "model"), and
// back; throws std::invalid_argument for another word.
std::string ReachWord(ReferenceReach reach);
ReferenceReach ReachFromWord(const std::string& word);

// The import's choices a user makes on a command line, the same for `gms import` and the
// viewer: --animation, --up, --front, --fps and the flag --read-anywhere.
struct ImportChoice {
    const char* Name;  // "--up"
    const char* Value; // the value's name in the help, "AXIS"; null for a flag
    const char* Help;
};
const std::vector<ImportChoice>& ImportChoices();

// Sets the choice `name` (one of ImportChoices) in `options` from the text the user gave
// (empty for a flag). Throws std::invalid_argument saying what the value should be.
void SetImportChoice(ImportOptions& options, const std::string& name, const std::string& value);
