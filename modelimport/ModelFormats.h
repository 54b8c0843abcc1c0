#pragma once
// Which files the import takes: those whose name ends in an extension one of assimp's
// readers claims (any case), as `gms import` reads them.

#include <string>

bool IsModelFile(const std::string& path);
