// Counts far beyond what a file holds: the values it does not hold cost no memory, and
// blocks that cannot be had fail the load with "Out of memory".

#include "Errors.h"
#include "MeshTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Resident and virtual size of this process, in bytes.
struct Footprint {
    long long resident;
    long long address;
};

Footprint CurrentFootprint() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    const long long page = sysconf(_SC_PAGESIZE);
    return {resident * page, pages * page};
}

constexpr long long kMiB = 1024 * 1024;

// Under the kernel's strict overcommit policy even untouched address space is charged, and
// the claim fails instead of loading.
bool StrictOvercommit() {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    policy >> mode;
    return mode == 2;
}

TEST(GmsMemory, BillionsOfClaimedVerticesCostOnlyWhatTheFileHolds) {
    const std::string text = "New object\nnumverts numfaces\n2147483647 2147483647\n\n1 2 3\n";
    const Footprint before = CurrentFootprint();
    TGLMultyMesh mesh;
    if (StrictOvercommit()) {
        EXPECT_THROW(LoadText(mesh, text), EOutOfMemory);
        return;
    }
    LoadText(mesh, text);
    ASSERT_EQ(mesh.FrameCount(), 1);
    const TGLMesh& frame = Frame(mesh, 0);
    EXPECT_EQ(frame.VertexCount, 2147483647);
    EXPECT_EQ(frame.FaceCount, 0); // every face would point at vertex -1
    EXPECT_EQ(frame.Vertices[0].z, 3.0f);
    EXPECT_EQ(frame.Vertices[2147483646].x, 0.0f);
    EXPECT_EQ(frame.VertexNormals[2147483646].z, 0.0f);
    EXPECT_EQ(frame.Extent, 1.0f / 3.0f);
    EXPECT_LT(CurrentFootprint().resident - before.resident, 32 * kMiB);
}

// Runs in a child process whose address space is capped just above what it uses, so the
// blocks of the second block's counts cannot be had. Exits with 0 when the load failed
// with "Out of memory" and kept the first frame.
[[noreturn]] void LoadWithCappedAddressSpace(const std::string& path) {
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + 512 * kMiB);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(path);
    } catch (const EOutOfMemory& e) {
        _exit(std::string(e.what()) == "Out of memory" && mesh.FrameCount() == 1 ? 0 : 3);
    } catch (...) {
        _exit(4);
    }
    _exit(1);
}

TEST(GmsMemory, BlocksThatCannotBeHadFailWithOutOfMemory) {
    TempFolder folder;
    const std::string path = folder.write(
        "huge.gms", std::string(kTriangleBlock) + "New object\nnumverts numfaces\n2000000000 0\n");
    EXPECT_EXIT(LoadWithCappedAddressSpace(path), ::testing::ExitedWithCode(0), "");
}

// With no address space left for a helper thread's stack, the load reads the file without
// helpers. Exits with 0 when it loaded the frame.
[[noreturn]] void LoadWithoutRoomForAThread(const std::string& path) {
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + 4 * kMiB);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(path);
    } catch (...) {
        _exit(4);
    }
    _exit(mesh.FrameCount() == 1 && Frame(mesh, 0).VertexCount == 3 ? 0 : 1);
}

TEST(GmsMemory, LoadsWithoutRoomForHelperThreads) {
    TempFolder folder;
    const std::string path = folder.write("triangle.gms", kTriangleBlock);
    EXPECT_EXIT(LoadWithoutRoomForAThread(path), ::testing::ExitedWithCode(0), "");
}

} // namespace
