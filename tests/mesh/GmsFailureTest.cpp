// How a load fails: the messages for files that cannot be opened and numbers that do not
// convert, and what the object holds afterwards.

#include "Errors.h"
#include "MeshTestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The message of the EInOutError that loading `path` raises, or "" when it loads.
std::string LoadMessage(TGLMultyMesh& mesh, const std::string& path) {
    try {
        mesh.LoadFromFile(path);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "";
}

std::string TextMessage(std::string_view text) {
    TempFolder folder;
    TGLMultyMesh mesh;
    return LoadMessage(mesh, folder.Write("bad.gms", text));
}

const std::string kBlockHead = "New object\nnumverts numfaces\n";

// A block with one vertex record and one face record around `vertex` and `face`.
std::string OneFaceBlock(std::string_view vertex, std::string_view face) {
    return kBlockHead + "1 1\n\n" + std::string(vertex) + "\n\n\n" + std::string(face) +
           "\n\n\n0 0 1\n\n\n0 0 1\n";
}

TEST(GmsFailure, NumbersThatDoNotConvert) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"real with a comma", OneFaceBlock("1,5 0 0", "1 1 1")},
        {"count written as a real", kBlockHead + "3.0 1\n"},
        {"face number written as a real", OneFaceBlock("1 0 0", "1 1.0 1")},
        {"integer above the 32-bit range", OneFaceBlock("1 0 0", "1 2147483648 1")},
        {"integer below the 32-bit range", OneFaceBlock("1 0 0", "-2147483649 1 1")},
        {"hexadecimal above the range", kBlockHead + "$80000000 0\n"},
        {"real with a letter after it", OneFaceBlock("1 0 2x", "1 1 1")},
        {"exponent without digits", OneFaceBlock("1e 0 0", "1 1 1")},
        {"not a number at all", OneFaceBlock("one 0 0", "1 1 1")},
        {"infinity spelt out", OneFaceBlock("inf 0 0", "1 1 1")},
        {"sign without digits", OneFaceBlock("- 0 0", "1 1 1")},
        {"fewer vertices than counted", kBlockHead + "2 0\n\n1 1 1\nend vertices\n"},
        {"an extra empty line shifts the ignored pair",
         kBlockHead + "1 1\n\n1 1 1\n\nend vertices\nfaces\n1 1 1\n"},
        {"next block read as records", kBlockHead + "0 1\n\n\n\n" + kBlockHead + "0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextMessage(c.text), "Invalid numeric input");
    }
}

TEST(GmsFailure, BadNumberMidFileKeepsTheCompletedFrames) {
    TempFolder folder;
    const std::string good = OneFaceBlock("1 2 3", "1 1 1");
    const std::string path =
        folder.Write("dance.gms", good + good + OneFaceBlock("1 0 0", "1 x 1") + good);

    TGLMultyMesh mesh;
    LoadText(mesh, good + good + good + good + good);
    mesh.Animate = mesh.AutoScale = mesh.Smooth = true;
    mesh.Draw();
    mesh.Draw();
    const float scale = mesh.Scale;

    EXPECT_EQ(LoadMessage(mesh, path), "Invalid numeric input");
    EXPECT_EQ(mesh.FrameCount(), 2);
    EXPECT_EQ(Frame(mesh, 1).Vertices[0].z, 3.0f);
    EXPECT_EQ(mesh.CurrentFrame, 2);
    EXPECT_TRUE(mesh.Animate && mesh.AutoScale && mesh.Smooth);
    EXPECT_EQ(mesh.Scale, scale);
}

TEST(GmsFailure, FilesThatCannotBeOpened) {
    TempFolder folder;
    const std::string file = folder.Write("mesh.gms", kTriangleBlock);
    std::filesystem::create_directory(folder.Path() / "folder.gms");
    // Not regular files: the viewer must neither wait on a pipe nor read a device for ever.
    const std::string fifo = (folder.Path() / "fifo.gms").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder.Path() / "zero.gms");
    const std::string longName(300, 'n');
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {(folder.Path() / "missing.gms").string(), "File not found"},
        {(folder.Path() / "missing" / "mesh.gms").string(), "Invalid filename"},
        {file + "/mesh.gms", "Invalid filename"},
        {(folder.Path() / "folder.gms").string(), "File access denied"},
        {fifo, "File access denied"},
        {"/dev/zero", "File access denied"},
        {(folder.Path() / "zero.gms").string(), "File access denied"},
        {(folder.Path() / longName).string(), "I/O error 36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TGLMultyMesh mesh;
        LoadText(mesh, kTriangleBlock);
        EXPECT_EQ(LoadMessage(mesh, c.path), c.message);
        ASSERT_NE(mesh.Meshes, nullptr);
        EXPECT_EQ(mesh.FrameCount(), 0);
    }
}

// The next two run in a child process, which may change its own rights and limits; it
// exits with 0 when the load failed with `message`.

[[noreturn]] void ExitWithLoadResult(const std::string& path, const char* message) {
    TGLMultyMesh mesh;
    _exit(LoadMessage(mesh, path) == message ? 0 : 1);
}

[[noreturn]] void LoadAsUserWithoutRights(const std::string& path) {
    // Root reads any file; a user without rights is needed.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    ExitWithLoadResult(path, "File access denied");
}

[[noreturn]] void LoadWithAllDescriptorsTaken(const std::string& path) {
    // A failing load first, while descriptors are left: the sanitizer build's type checks
    // need one the first time they meet a class.
    TGLMultyMesh warmUp;
    if (LoadMessage(warmUp, path + ".missing") != "File not found") _exit(3);
    const rlimit few{32, 32};
    const int any = open("/dev/null", O_RDONLY);
    if (any < 0 || setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
    while (dup(any) >= 0) {
    }
    ExitWithLoadResult(path, "Too many open files");
}

TEST(GmsFailure, FileWithoutReadPermission) {
    TempFolder folder;
    const std::string file = folder.Write("locked.gms", kTriangleBlock);
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EXIT(LoadAsUserWithoutRights(file), ::testing::ExitedWithCode(0), "");
}

TEST(GmsFailure, NoFileDescriptorLeft) {
    TempFolder folder;
    const std::string file = folder.Write("mesh.gms", kTriangleBlock);
    EXPECT_EXIT(LoadWithAllDescriptorsTaken(file), ::testing::ExitedWithCode(0), "");
}

TEST(GmsFailure, TheFileIsReleasedAfterAFailure) {
    TempFolder folder;
    const std::string path = folder.Write("bad.gms", OneFaceBlock("1,5 0 0", "1 1 1"));
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto before = openFiles();
    TGLMultyMesh mesh;
    EXPECT_EQ(LoadMessage(mesh, path), "Invalid numeric input");
    EXPECT_EQ(openFiles(), before);
}

} // namespace
