#pragma once
// ImportOptions as the import child's command line, and back: every field the child
// needs, so a new field is one line in each direction (ImportArguments.cpp).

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
