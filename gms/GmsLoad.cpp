/*
 * Loads a GMS file, rewording only EProgramError with the path; other exceptions pass through
 * unchanged.
 */
#include "GmsLoad.h"

#include "Errors.h"

#include <stdexcept>

void LoadGms(TGLMultyMesh& animation, const std::string& path) {
    try {
        animation.LoadFromFile(path);
    } catch (const EProgramError& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}
