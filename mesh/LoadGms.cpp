#include "LoadGms.h"

#include "Errors.h"
#include "FilePlaces.h"

namespace {

// A failure with no number of its own (memory for a block's arrays) is placed at the
// counts of the block being read.
std::int64_t FailureOffset(const GmsLoadReport& report) {
    if (report.FailureOffset >= 0) return report.FailureOffset;
    if (!report.Blocks.empty()) {
        const GmsBlockReport& last = report.Blocks.back();
        return last.CountsLine >= 0 ? last.CountsLine : last.Start;
    }
    return -1;
}

} // namespace

void LoadGms(TGLMultyMesh& animation, const std::string& path, GmsLoadReport* report) {
    GmsLoadReport own;
    GmsLoadReport& used = report ? *report : own;
    try {
        animation.LoadFromFile(path, &used);
    } catch (const EProgramError& e) {
        const std::int64_t offset = FailureOffset(used);
        if (offset < 0) throw EGmsLoadError(path + ": " + e.what());
        std::string message = FilePlaces(path).Place(offset) + ": " + e.what();
        if (!used.FailureText.empty()) message += ": \"" + used.FailureText + "\"";
        throw EGmsLoadError(message);
    }
}
