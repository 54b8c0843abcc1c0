// The pipe between the import child and its parent: frames put from several threads in any
// order arrive in order and whole, faces that repeat are sent once, and whatever else the
// parent reads (a frame cut short, a corner outside its frame, faces said to repeat that
// came before no frame) is refused.

#include "ImportChannel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A frame of `vertices` vertices (each its own number in x) and the faces given.
MeshFrame Frame(int vertices, const std::vector<TFace>& faces) {
    MeshFrame f;
    for (int v = 0; v < vertices; ++v) {
        f.Vertices.push_back({static_cast<float>(v), 0.5f, -1.0f});
        f.VertexNormals.push_back({0.0f, 0.0f, 1.0f});
    }
    f.Faces = faces;
    f.FaceNormals.assign(faces.size(), {0.0f, 1.0f, 0.0f});
    return f;
}

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        CloseWrite();
        close(read);
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// The messages until the pipe ends, each frame read with the one before it (found by its
// place: a message stored after it may move it).
std::vector<ChannelMessage> ReadAll(int fd) {
    std::vector<ChannelMessage> messages;
    std::size_t lastFrame = 0; // 0 for none, else its place + 1
    std::shared_ptr<const ModelMaterials> materials;
    for (;;) {
        ChannelMessage m =
            ReadMessage(fd, lastFrame ? &messages[lastFrame - 1].frame : nullptr, materials);
        if (m.kind == ChannelMessage::End) return messages;
        if (m.kind == ChannelMessage::Materials) materials = m.materials;
        messages.push_back(std::move(m));
        if (messages.back().kind == ChannelMessage::Frame) lastFrame = messages.size();
    }
}

// What FrameSender writes for `frames` put in order, as bytes.
std::string SentBytes(const std::vector<MeshFrame>& frames) {
    Pipe pipe;
    std::thread send([&] {
        FrameSender sender(pipe.write);
        for (std::size_t i = 0; i < frames.size(); ++i)
            sender.Put(i, MeshFrame(frames[i]));
        sender.End();
        pipe.CloseWrite();
    });
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe.read, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(n));
    send.join();
    return bytes;
}

TEST(ImportChannel, FramesPutInAnyOrderArriveInOrderWithTheirRepeatedFaces) {
    const std::vector<TFace> square{{0, 1, 2}, {0, 2, 3}}, fan{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    // Two runs of repeated faces, the vertex count changing within them, and frames large
    // enough that the pipe fills while they are sent.
    std::vector<MeshFrame> frames;
    for (int i = 0; i < 24; ++i)
        frames.push_back(i < 10   ? Frame(4 + i % 2, square)
                         : i < 20 ? Frame(5, fan)
                                  : Frame(60000, fan));
    Pipe pipe;
    std::thread send([&] {
        FrameSender sender(pipe.write);
        std::vector<std::thread> makers;
        for (int t = 0; t < 4; ++t) // each thread its frames, last first
            makers.emplace_back([&, t] {
                for (int i = static_cast<int>(frames.size()) - 4 + t; i >= 0; i -= 4)
                    sender.Put(static_cast<std::size_t>(i),
                               MeshFrame(frames[static_cast<std::size_t>(i)]));
            });
        for (std::thread& m : makers)
            m.join();
        sender.Progress(24, 24);
        sender.End();
        pipe.CloseWrite();
    });
    const std::vector<ChannelMessage> messages = ReadAll(pipe.read);
    send.join();

    // The progress goes between whole frames, wherever the sending has got to.
    std::vector<MeshFrame> got;
    std::size_t progress = 0;
    for (const ChannelMessage& m : messages) {
        if (m.kind == ChannelMessage::Frame) got.push_back(m.frame);
        if (m.kind == ChannelMessage::Progress) progress = m.done;
    }
    EXPECT_EQ(got, frames);
    EXPECT_EQ(progress, 24u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, ChannelMessage::Frames);
    EXPECT_EQ(messages.back().total, frames.size());
    // Faces go once per run.
    const std::string bytes = SentBytes(frames);
    std::size_t repeats = 0;
    for (std::size_t at = 0; (at = bytes.find(" same\n", at)) != std::string::npos; ++at)
        ++repeats;
    EXPECT_EQ(repeats, frames.size() - 2);
}

TEST(ImportChannel, AFrameForFacetsComesWithoutVertexNormals) {
    const std::vector<TFace> one{{0, 1, 2}};
    MeshFrame flat = Frame(3, one);
    flat.VertexNormals.clear();
    // Flat, flat with the faces before, and whole again after them.
    const std::vector<MeshFrame> frames{flat, flat, Frame(3, one)};
    Pipe pipe;
    std::thread send([&] {
        const std::string bytes = SentBytes(frames);
        [[maybe_unused]] const auto n = write(pipe.write, bytes.data(), bytes.size());
        pipe.CloseWrite();
    });
    std::vector<MeshFrame> got;
    for (const ChannelMessage& m : ReadAll(pipe.read))
        if (m.kind == ChannelMessage::Frame) got.push_back(m.frame);
    send.join();
    EXPECT_EQ(got, frames);
    // Their bytes are left out, not sent as zeros.
    EXPECT_EQ(SentBytes({Frame(3, one)}).size() - SentBytes({flat}).size(),
              3 * sizeof(TVertex) - std::string(" flat").size());
}

TEST(ImportChannel, AFailedImportSendsItsErrorAfterTheFramesMade) {
    Pipe pipe;
    std::thread send([&] {
        {
            FrameSender sender(pipe.write);
            sender.Put(1, Frame(3, {{0, 1, 2}}));
            sender.Put(0, Frame(3, {{0, 1, 2}}));
        }
        SendError(pipe.write, "m.gltf: broken");
        pipe.CloseWrite();
    });
    const std::vector<ChannelMessage> messages = ReadAll(pipe.read);
    send.join();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, ChannelMessage::Error);
    EXPECT_EQ(messages.back().text, "m.gltf: broken");
    for (std::size_t i = 0; i + 1 < messages.size(); ++i)
        EXPECT_EQ(messages[i].kind, ChannelMessage::Frame);
}

TEST(ImportChannel, WhatIsNoFrameIsRefused) {
    const std::vector<TFace> one{{0, 1, 2}};
    const std::string good = SentBytes({Frame(3, one), Frame(3, one)});
    const std::string first = SentBytes({Frame(3, one)});
    const std::size_t header = first.find('\n') + 1;
    const std::string firstFrame = first.substr(0, first.find("frames "));
    std::string farCorner = good;
    farCorner[header + 3 * 12 + 8] = 3; // the third corner of the face: vertex 3 of 3
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a frame cut short", good.substr(0, header + 20)},
        {"a corner outside its frame", farCorner},
        {"repeated faces before any frame", good.substr(firstFrame.size())},
        {"repeated faces of another count",
         firstFrame + "frame 3 2 same\n" + std::string(144, '\0')},
        {"repeated faces past the vertices", SentBytes({Frame(3, one), Frame(2, one)})},
        {"a negative count", "frame -1 0\n"},
        {"no message", "frames\n"},
    };
    for (const Case& c : cases) {
        Pipe pipe;
        ASSERT_EQ(write(pipe.write, c.bytes.data(), c.bytes.size()),
                  static_cast<ssize_t>(c.bytes.size()));
        pipe.CloseWrite();
        EXPECT_THROW(ReadAll(pipe.read), std::runtime_error) << c.name;
    }
}

// A frame of `Frame(3, one)` in colours: a texture point and a colour per vertex, its one
// face in the second material, which has the 2 x 1 texture.
MeshFrame ColouredFrame(const std::shared_ptr<const ModelMaterials>& materials) {
    MeshFrame f = Frame(3, {{0, 1, 2}});
    f.Colours.TexturePoints = {{0, 0}, {1, 0}, {0, 1}};
    f.Colours.VertexColours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    f.Colours.FaceMaterials = {1};
    f.Materials = materials;
    return f;
}

std::shared_ptr<const ModelMaterials> TwoMaterials() {
    auto m = std::make_shared<ModelMaterials>();
    m->Materials = {{{0.5f, 0.5f, 0.5f, 1.0f}, -1}, {{1.0f, 1.0f, 1.0f, 1.0f}, 0}};
    m->Textures = {{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}}};
    return m;
}

TEST(ImportChannel, ColoursArriveWithTheirFramesAndTheMaterialsOnce) {
    const auto materials = TwoMaterials();
    const std::vector<MeshFrame> sent = {ColouredFrame(materials), ColouredFrame(materials)};
    const std::string bytes = SentBytes(sent);
    EXPECT_EQ(bytes.find("materials 2 1\n"), 0u);
    EXPECT_EQ(bytes.find("materials ", 1), std::string::npos);
    Pipe pipe;
    std::thread send([&] {
        [[maybe_unused]] const auto n = write(pipe.write, bytes.data(), bytes.size());
        pipe.CloseWrite();
    });
    const std::vector<ChannelMessage> got = ReadAll(pipe.read);
    send.join();
    std::vector<const MeshFrame*> frames;
    for (const ChannelMessage& m : got)
        if (m.kind == ChannelMessage::Frame) frames.push_back(&m.frame);
    ASSERT_EQ(frames.size(), 2u);
    for (const MeshFrame* f : frames) {
        EXPECT_EQ(f->Colours, sent.front().Colours);
        ASSERT_TRUE(f->Materials);
        EXPECT_EQ(*f->Materials, *materials);
    }
    EXPECT_EQ(frames[0]->Materials, frames[1]->Materials); // one copy for the model
}

TEST(ImportChannel, ColoursThatAreNotTheModelsAreRefused) {
    const std::string good = SentBytes({ColouredFrame(TwoMaterials())});
    const std::size_t frame = good.find("frame ");
    const std::string materials = good.substr(0, frame);
    std::string farTexture = good; // the second material's texture: 1 of 1
    farTexture[good.find('\n') + 1 + 20 + 16] = 1;
    std::string farMaterial = good; // the face's material, the frame's last four bytes
    farMaterial[good.find("frames ") - 4] = 2;
    // Materials of `count` textures of one size, their pixels not sent.
    const auto texturesOf = [](int width, int height, int count = 1) {
        std::string bytes = "materials 0 " + std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i) {
            bytes.append(reinterpret_cast<const char*>(&width), 4);
            bytes.append(reinterpret_cast<const char*>(&height), 4);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a texture the materials do not hold", farTexture},
        {"a material the frame's model does not hold", farMaterial},
        {"a coloured frame before any materials", good.substr(frame)},
        {"a texture wider than the import makes", texturesOf(8192, 1)},
        {"a texture of no pixels", texturesOf(0, 4)},
        {"textures past the bound in all", texturesOf(4096, 4096, 5)},
        {"materials cut short", materials.substr(0, materials.size() - 3)},
    };
    for (const Case& c : cases) {
        Pipe pipe;
        std::thread send([&] {
            [[maybe_unused]] const auto n = write(pipe.write, c.bytes.data(), c.bytes.size());
            pipe.CloseWrite();
        });
        EXPECT_THROW(ReadAll(pipe.read), std::runtime_error) << c.name;
        send.join();
    }
}

} // namespace
