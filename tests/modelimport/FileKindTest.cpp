// A file's kind as the viewer and every command tell it: by its name, or by its first line
// for GMS, and never by reading what is not a regular file.

#include "ModelFormats.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileKind, ByNameOrByTheFirstLine) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* bytes; // null: no such file
        FileKind kind;
    };
    const Case cases[] = {
        {"walk.gms", "anything\n", FileKind::Gms},
        {"WALK.GMS", nullptr, FileKind::Gms}, // the name is enough
        {"walk", "New object\nnumverts numfaces\n", FileKind::Gms},
        {"walk.txt", "New object\r\nnumverts numfaces\r\n", FileKind::Gms},
        {"figure.obj", "New object\n", FileKind::Gms}, // a GMS file misnamed
        {"walk2", "New objects\n", FileKind::Unknown},
        {"walk3", "New object", FileKind::Unknown}, // no line end
        {"walk4", " New object\n", FileKind::Unknown},
        {"empty", "", FileKind::Unknown},
        {"figure.OBJ", "v 0 0 0\n", FileKind::Model},
        {"figure.glb", nullptr, FileKind::Model},
        {"ogre.mesh.xml", nullptr, FileKind::Model},
        {"notes.txt", "text\n", FileKind::Unknown},
        {".gms", "text\n", FileKind::Unknown}, // a hidden file, no extension
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes ? folder.Write(c.name, c.bytes) : folder.File(c.name);
        EXPECT_EQ(KindOfFile(path), c.kind) << c.name;
    }
}

// A pipe is told by its name alone: nothing waits for a writer, no byte is taken.
TEST(FileKind, APipeIsNotRead) {
    TempFolder folder;
    const std::string pipe = folder.File("stream");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(KindOfFile(pipe), FileKind::Unknown);
    const std::string gmsPipe = folder.File("stream.gms");
    ASSERT_EQ(mkfifo(gmsPipe.c_str(), 0600), 0);
    EXPECT_EQ(KindOfFile(gmsPipe), FileKind::Gms);
}

} // namespace
