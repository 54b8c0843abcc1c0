#pragma once
// What the import child tells its parent through the pipe between them: progress,
// then one of an error, a model's description, or the frames.
//
//   progress DONE TOTAL\n
//   error BYTES\n MESSAGE
//   model BYTES\n DESCRIPTION (lines "meshes N", "vertices N", "faces N", "keyframes N",
//                 and per animation "animation SECONDS BYTES\n NAME\n")
//   frames COUNT\n and COUNT times: frame VERTICES FACES\n VERTICES FACES FACE-NORMALS
//                 VERTEX-NORMALS
//
// The frames' arrays go as the bytes they are in memory: as GMS text they would cost
// formatting and parsing 1.2 GB for a 3-second dance of 40,000 vertices, six times the
// whole import in one process; as bytes they are a copy through the pipe.

#include "ModelImport.h"

#include <cstddef>
#include <string>
#include <vector>

// The child's side. A failed write means the parent has gone: the child ends.
void SendProgress(int fd, std::size_t done, std::size_t total);
void SendError(int fd, const std::string& message);
void SendDescription(int fd, const ModelDescription& description);
void SendFrames(int fd, const std::vector<MeshFrame>& frames);

// The parent's side: one message at a time, reading no byte past it, so that after a
// Frames message the descriptor is at the first frame.
struct ChannelMessage {
    enum Kind { End, Progress, Error, Description, Frames } kind = End;
    std::size_t done = 0, total = 0; // total: the count of frames for Frames
    std::string text;
    ModelDescription description;
};

// End when the child closed the pipe; std::runtime_error for what is no message.
ChannelMessage ReadMessage(int fd);

// One frame after a Frames message. Its memory grows with the bytes that came, not with
// the counts claimed; std::runtime_error for a frame cut short or a corner outside it.
MeshFrame ReadFrame(int fd);
