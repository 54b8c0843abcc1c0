#pragma once
// assimp's file layer for one model under the reference rule (ReferenceRule.h): the model
// and the files the rule allows open as usual; any other is not there for assimp, and is
// kept for the warning or the error that names it. Nothing is opened to write (the
// sandbox refuses that anyway).

#include "ReferenceRule.h"

#include <assimp/DefaultIOSystem.h>

#include <string>
#include <vector>

class ReferenceGuard final : public Assimp::DefaultIOSystem {
public:
    ReferenceGuard(std::string model, ReferenceReach reach);

    bool Exists(const char* path) const override;
    Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;

    // The references refused an opening so far that are there, each once, in the order
    // they came.
    const std::vector<std::string>& Refused() const { return refused_; }

private:
    std::string model_;
    ReferenceReach reach_;
    std::vector<std::string> refused_;
};
