// ImportModels, ImportAnimation and DescribeModel: the import child does the work, we read
// its answer.

#include "ModelImport.h"
#include "ImportArguments.h"
#include "ImportChannel.h"
#include "ImportChild.h"
#include "Mesh.h"
#include "NaturalOrder.h"
#include "Standing.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// What ReadAnswer has gathered when the child's messages stop. The two flags tell a finished
// answer from an interrupted one: frames may hold some poses while gotFrames is still false, and
// ImportModels then refuses them.
struct Answer {
    std::string error;
    std::vector<MeshFrame> frames;
    bool gotFrames = false;
    ModelDescription description;
    bool gotDescription = false;
};

// Reads the child's messages to the end. `progress` may be null; `done` follows it.
Answer ReadAnswer(ImportChild& child, ImportProgress progress, std::size_t& done) {
    Answer a;
    std::shared_ptr<const ModelMaterials> materials; // of the frames to come
    for (;;) {
        // The last frame received and the latest materials are handed in as context for reading
        // the next message. For the first frame there is no previous one, hence the null.
        ChannelMessage m =
            ReadMessage(child.Output(), a.frames.empty() ? nullptr : &a.frames.back(), materials);
        switch (m.kind) {
        case ChannelMessage::Progress:
            // Written through the reference so that the count survives an exception later in the
            // loop; Run needs it to name a file.
            done = m.done;
            if (progress) progress(m.done, m.total);
            break;
        case ChannelMessage::Error:
            a.error = std::move(m.text);
            return a;
        case ChannelMessage::Description:
            a.description = std::move(m.description);
            a.gotDescription = true;
            return a;
        case ChannelMessage::Frame:
            a.frames.push_back(std::move(m.frame));
            break;
        case ChannelMessage::Materials:
            materials = std::move(m.materials);
            break;
        case ChannelMessage::Frames:
            // The closing message carries the number of frames sent, so a short or overlong list
            // is refused here and never taken for a whole animation.
            if (m.total != a.frames.size())
                throw std::runtime_error("the import child lost frames on the way");
            a.gotFrames = true;
            return a;
        case ChannelMessage::End:
            return a;
        }
    }
}

// The child's end decides first: a crash or a limit is the reason, whatever the pipe
// held; then the error it sent; then a failure of ours reading its answer.
Answer Run(const std::string& command, const std::vector<std::string>& arguments,
           const ImportLimits& limits, ImportProgress progress,
           const std::vector<std::string>& files) {
    ImportChild child(command, arguments, EffectiveLimits(limits));
    std::size_t done = 0;
    Answer answer;
    std::exception_ptr failure;
    try {
        answer = ReadAnswer(child, progress, done);
    } catch (...) {
        // Held back, not thrown on, so that Finish still runs and can give the child's own end as
        // the reason.
        failure = std::current_exception();
    }
    // With one frame per file, the number done is the index of the file in work: after 1 of walk_2
    // and walk_10, files[1] is walk_10. One model can give many frames, so the index is held to
    // the last file. The list must not be empty.
    const bool exited = child.Finish(files[std::min(done, files.size() - 1)]);
    if (!answer.error.empty()) throw EImportError(answer.error);
    if (failure) std::rethrow_exception(failure);
    if (!exited) throw EImportError("the import of " + files.front() + " ended without an answer");
    return answer;
}

} // namespace

ImportLimits DefaultImportLimits() {
    return EffectiveLimits({});
}

std::vector<MeshFrame> ImportModels(const ImportOptions& options, ImportProgress progress) {
    if (options.Models.empty()) throw EImportError("no model to import");
    std::vector<std::string> order = options.Models;
    // Sorted on a copy, in the order the frames come, so that Run's count of frames done points at
    // the right name.
    std::sort(order.begin(), order.end(), NaturalLess);
    Answer answer = Run("import", ImportArguments(options), options.Limits, progress, order);
    if (!answer.gotFrames) throw EImportError("the import of " + order.front() + " gave no frames");
    StandFrames(answer.frames, options.KeepPlace);
    // A member is not moved implicitly on return, so without std::move all frames would be copied.
    return std::move(answer.frames);
}

void ImportAnimation(TGLMultyMesh& animation, const ImportOptions& options,
                     ImportProgress progress) {
    // ImportModels returns before AssignFrames is entered, so an import that throws leaves the
    // animation as it was.
    AssignFrames(animation, ImportModels(options, std::move(progress)));
    animation.Imported = true;
}

ModelDescription DescribeModel(const std::string& path, const ImportLimits& limits) {
    Answer answer = Run("describe", {path}, limits, nullptr, {path});
    if (!answer.gotDescription) throw EImportError("the description of " + path + " did not come");
    return std::move(answer.description);
}
