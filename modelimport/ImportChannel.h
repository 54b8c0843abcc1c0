#pragma once
// What the import child tells its parent through the pipe between them: progress and
// frames as they are made, then one of an error, a model's description, or the end of
// the frames.
//
//   progress DONE TOTAL\n
//   frame VERTICES FACES\n VERTICES FACES FACE-NORMALS VERTEX-NORMALS
//   frame VERTICES FACES same\n VERTICES FACE-NORMALS VERTEX-NORMALS (the faces of the
//                 frame before, as an animation's frames mostly have)
//                 either with " flat" after its counts when the frame has no vertex
//                 normals (one for a picture in facets), which are then left out
//                 either with " points", " tints" and " materials" at the end of its line
//                 when its TEXTURE-POINTS, VERTEX-COLOURS and FACE-MATERIALS follow, in
//                 that order; with " materials" it is coloured by the materials that came
//                 last
//   materials MATERIALS TEXTURES\n MATERIALS x (RGBA floats, texture int32),
//                 TEXTURES x (width, height int32), then each texture's RGBA bytes: the
//                 materials of the frames that follow, sent before the first of them
//   frames COUNT\n     (the end: COUNT frames came before it)
//   error BYTES\n MESSAGE
//   model BYTES\n DESCRIPTION (lines "meshes N", "vertices N", "faces N", "keyframes N",
//                 and per animation "animation SECONDS BYTES\n NAME\n")
//
// The frames' arrays go as the bytes they are in memory: as GMS text they would cost
// formatting and parsing 1.2 GB for a 3-second dance of 40,000 vertices, six times the
// whole import in one process; as bytes they are a copy through the pipe. Each goes as
// soon as it is made, so the copy and the parent's reading overlap the posing of the
// frames after it, and the child holds only the frames being made.

#include "FrameSink.h"
#include "ModelImport.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// The child's side. A failed write means the parent has gone: the child ends.
void SendProgress(int fd, std::size_t done, std::size_t total);
void SendError(int fd, const std::string& message);
void SendDescription(int fd, const ModelDescription& description);

// The frames sent in their order by a thread of their own, whichever thread made them and
// in whatever order: one that comes before its turn waits for those before it (and Put
// waits while it is 64 ahead of those sent, so frames are to come about in order).
// Progress goes straight, between whole frames. Destroyed before End (the import failed),
// it sends the frames whose turn has come and stops.
class FrameSender final : public FrameSink {
public:
    explicit FrameSender(int fd);
    void Put(std::size_t index, MeshFrame&& frame) override;
    void Progress(std::size_t done, std::size_t total);
    // The end of the frames, once every frame put is sent.
    void End();

private:
    static constexpr std::size_t kAhead = 64; // frames made before their turn comes

    void Send(std::stop_token stop);

    int fd_;
    std::mutex writing_; // held through each whole message
    std::mutex mutex_;   // over the rest
    std::condition_variable_any changed_;
    std::map<std::size_t, MeshFrame> waiting_;
    std::size_t sent_ = 0; // the frames before it are sent
    std::size_t put_ = 0;
    std::jthread sender_; // last: started once the rest is there, stopped first
};

// The parent's side: one message at a time, reading no byte past it.
struct ChannelMessage {
    enum Kind { End, Progress, Frame, Frames, Error, Description, Materials } kind = End;
    std::size_t done = 0, total = 0; // total: the count of frames for Frames
    MeshFrame frame;
    std::shared_ptr<const ModelMaterials> materials;
    std::string text;
    ModelDescription description;
};

// End when the child closed the pipe; std::runtime_error for what is no message. A
// frame's memory grows with the bytes that came, not with the counts claimed; one cut
// short, with a corner outside it or a material `materials` (those that came last) does
// not hold is no message, and so are textures past the import's bounds (TextureImages.h).
// `before` is the frame that came last, null for none.
ChannelMessage ReadMessage(int fd, const MeshFrame* before = nullptr,
                           const std::shared_ptr<const ModelMaterials>& materials = nullptr);
