// Counts far beyond what a file holds: the values it does not hold cost neither memory nor
// address space, and blocks that a file could fill but that cannot be had fail the load
// with "Out of memory".

#include "Errors.h"
#include "GmsParser.h"
#include "GmsRecordFinder.h"
#include "MeshMemory.h"
#include "MeshTestSupport.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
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

// `head`, then a hole up to `size` bytes, which reads as NUL bytes (blanks to the reader)
// and takes no room on the disk.
std::string WriteSparse(const TempFolder& folder, const std::string& head, long long size) {
    const std::string path = folder.Write("sparse.gms", head);
    if (::truncate(path.c_str(), size) != 0) ADD_FAILURE() << "cannot extend " << path;
    return path;
}

// Loads `path` in this process (a child) with its address space capped `headroom` above
// what it uses; exits with 0 when the load succeeded and its frames are as `asRead` expects.
[[noreturn]] void LoadInSmallAddressSpace(const std::string& path, int threads,
                                          bool (*asRead)(const TGLMultyMesh&),
                                          long long headroom = 64 * kMiB) {
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + headroom);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(path, GmsLoadOptions{.AllowPipes = true, .Threads = threads});
    } catch (...) {
        _exit(3);
    }
    _exit(asRead(mesh) ? 0 : 4);
}

// The arrays are sized by what the file can hold, so the claim loads in an address space far
// too small for the claimed arrays (48 GiB), even under the kernel's strict overcommit policy.
bool ClaimAsRead(const TGLMultyMesh& mesh) {
    if (mesh.FrameCount() != 1) return false;
    const TGLMesh& frame = Frame(mesh, 0);
    return frame.VertexCount == 2147483647 && frame.HeldVertices >= 1 && frame.HeldVertices < 100 &&
           frame.FaceCount == 0 && frame.Vertices[0].z == 3.0f && frame.Extent == 1.0f / 3.0f;
}

TEST(GmsMemory, BillionsOfClaimedVerticesCostOnlyWhatTheFileHolds) {
    TempFolder folder;
    const std::string path = folder.Write(
        "claim.gms", "New object\nnumverts numfaces\n2147483647 2147483647\n\n1 2 3\n");
    for (const int threads : {1, 2})
        EXPECT_EXIT(LoadInSmallAddressSpace(path, threads, ClaimAsRead),
                    ::testing::ExitedWithCode(0), "");
}

// A file large enough to fill its block, but with blanks where the values should be: the
// values it does not hold cost nothing, however the file is read.
TEST(GmsMemory, BlanksInPlaceOfValuesCostNoMemory) {
    TempFolder folder;
    const std::string path = folder.Write(
        "blanks.gms", "New object\nnumverts numfaces\n4000000 0\n\n" + std::string(50 * kMiB, ' '));
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const Footprint before = CurrentFootprint();
        TGLMultyMesh mesh;
        mesh.LoadFromFile(path, GmsLoadOptions{.Threads = threads});
        ASSERT_EQ(mesh.FrameCount(), 1);
        EXPECT_EQ(Frame(mesh, 0).Extent, std::numeric_limits<float>::infinity());
        EXPECT_LT(CurrentFootprint().resident - before.resident, 16 * kMiB);
    }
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

// A vertex record after a line of 2 GiB without a line feed (a hole of NUL bytes, blanks
// to the reader): the load holds no line whole, so a fixed buffer does.
bool VertexAfterTheLongLineRead(const TGLMultyMesh& mesh) {
    return mesh.FrameCount() == 1 && Frame(mesh, 0).VertexCount == 1 &&
           Frame(mesh, 0).Vertices[0].x == 1.0f && Frame(mesh, 0).Vertices[0].z == 3.0f;
}

TEST(GmsMemory, ALineOfGigabytesCostsAFixedBuffer) {
    TempFolder folder;
    const std::string path =
        WriteSparse(folder, "New object\nnumverts numfaces\n1 0\n\n", 2LL << 30);
    std::ofstream(path, std::ios::binary | std::ios::app) << "1 2 3\n";
    for (const int threads : {1, 4})
        EXPECT_EXIT(LoadInSmallAddressSpace(path, threads, VertexAfterTheLongLineRead),
                    ::testing::ExitedWithCode(0), "");
}

// A number of 64 MiB digits is taken in pieces as it streams past: it loads exactly in far
// less address space than it takes in the file. The midpoint between 1 and the next Single
// goes to the even 1; a last digit 1 after 64 MiB of zeros tips it up.
bool LongNumbersRoundedExactly(const TGLMultyMesh& mesh) {
    return mesh.FrameCount() == 1 && Frame(mesh, 0).HeldVertices == 2 &&
           Frame(mesh, 0).Vertices[0].x == 1.0f &&
           Frame(mesh, 0).Vertices[1].x == std::nextafter(1.0f, 2.0f) &&
           Frame(mesh, 0).Vertices[1].z == 3.0f;
}

TEST(GmsMemory, ANumberOf64MiBDigitsLoadsInAFixedBuffer) {
    TempFolder folder;
    const std::string path = folder.Write("long.gms", "New object\nnumverts numfaces\n2 0\n\n");
    {
        const std::string midpoint = "1.000000059604644775390625";
        const std::string zeros(kMiB, '0');
        std::ofstream file(path, std::ios::binary | std::ios::app);
        for (const std::string tail : {" 0 0\n", "1 2 3\n"}) {
            file << midpoint;
            for (int i = 0; i < 64; ++i)
                file << zeros;
            file << tail;
        }
    }
    for (const int threads : {1, 4})
        EXPECT_EXIT(LoadInSmallAddressSpace(path, threads, LongNumbersRoundedExactly, 16 * kMiB),
                    ::testing::ExitedWithCode(0), "");
}

// A token of gigabytes (a file cannot hold one in a hole, which reads as blanks: this one
// comes through a pipe) without a line feed costs a fixed buffer too: its 4 GiB of zeros,
// a count beyond 32 bits, still count against the exponent, 0.[zeros]25e(zeros + 1) being 2.5.
constexpr long long kGigabyteTokenZeros = 4LL << 30;

bool GigabyteTokenRead(const TGLMultyMesh& mesh) {
    return mesh.FrameCount() == 1 && Frame(mesh, 0).HeldVertices == 1 &&
           Frame(mesh, 0).Vertices[0].x == 2.5f && Frame(mesh, 0).Vertices[0].z == 3.0f;
}

// Writes the file of one such token to `fd` from a process of its own, and ends.
void WriteGigabyteToken(int fd) {
    if (fork() != 0) return;
    const auto put = [fd](const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
    };
    put("New object\nnumverts numfaces\n1 0\n\n0.");
    const std::string zeros(kMiB, '0');
    for (long long i = 0; i < kGigabyteTokenZeros / kMiB; ++i)
        put(zeros);
    put("25e" + std::to_string(kGigabyteTokenZeros + 1) + " 2 3");
    _exit(0);
}

[[noreturn]] void LoadAGigabyteTokenFromAPipe() {
    int ends[2];
    if (::pipe(ends) != 0) _exit(2);
    ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kMiB)); // fewer turns between the two
    WriteGigabyteToken(ends[1]);
    ::close(ends[1]);
    LoadInSmallAddressSpace("/proc/self/fd/" + std::to_string(ends[0]), 1, GigabyteTokenRead,
                            16 * kMiB);
}

TEST(GmsMemory, ATokenOfGigabytesCostsAFixedBuffer) {
    EXPECT_EXIT(LoadAGigabyteTokenFromAPipe(), ::testing::ExitedWithCode(0), "");
}

// The tools' walk to a record's place holds no line whole either: here past a record whose
// second number comes after 256 MiB of blanks. Exits with 0 when the record was found.
[[noreturn]] void FindRecordInSmallAddressSpace(const std::string& path, std::int64_t section,
                                                std::int64_t expected) {
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + 16 * kMiB);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    try {
        _exit(GmsRecordFinder(path).Find({section, 2}) == expected ? 0 : 1);
    } catch (...) {
        _exit(3);
    }
}

TEST(GmsMemory, FindingARecordPastALineOfGigabytesCostsAFixedBuffer) {
    TempFolder folder;
    const std::string head = "New object\nnumverts numfaces\n3 0\n\n1 2 3\n4";
    const std::string path = WriteSparse(folder, head, 256 * kMiB);
    std::ofstream(path, std::ios::binary | std::ios::app) << "5 6\n7 8 9\n";
    const auto section = static_cast<std::int64_t>(head.find("1 2 3"));
    EXPECT_EXIT(FindRecordInSmallAddressSpace(path, section, 256 * kMiB + 4),
                ::testing::ExitedWithCode(0), "");
}

// A claim of 30 million vertices and faces in a file long enough to give 26 million of
// each (a block of 1.2 GiB).
constexpr std::string_view kLargeClaim = "New object\nnumverts numfaces\n30000000 30000000\n";
constexpr long long kLargeClaimFileBytes = 128 * kMiB;

TEST(GmsMemory, BlocksThatCannotBeHadFailWithOutOfMemory) {
    TempFolder folder;
    const std::string path = WriteSparse(
        folder, std::string(kTriangleBlock) + std::string(kLargeClaim), kLargeClaimFileBytes);
    EXPECT_EXIT(LoadWithCappedAddressSpace(path), ::testing::ExitedWithCode(0), "");
}

// With no address space left for a helper thread's stack, the load that would split the
// file among threads does their share itself. Exits with 0 when it loaded the frames.
[[noreturn]] void LoadWithoutRoomForAThread(const std::string& path) {
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + 4 * kMiB);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    TGLMultyMesh mesh;
    try {
        mesh.LoadFromFile(path, GmsLoadOptions{.Threads = 8});
    } catch (...) {
        _exit(4);
    }
    _exit(mesh.FrameCount() == 3 && Frame(mesh, 2).VertexCount == 3 ? 0 : 1);
}

TEST(GmsMemory, LoadsWithoutRoomForHelperThreads) {
    TempFolder folder;
    const std::string path =
        folder.Write("triangles.gms", std::string(kTriangleBlock) + std::string(kTriangleBlock) +
                                          std::string(kTriangleBlock));
    EXPECT_EXIT(LoadWithoutRoomForAThread(path), ::testing::ExitedWithCode(0), "");
}

// A block's size is checked against the address width, whatever this build's is: on a
// 32-bit build 357913942 vertices would wrap round to a block of 16 bytes.
TEST(GmsMemory, BlockSizesThatDoNotFitTheAddressesFail) {
    std::size_t bytes = 0;
    EXPECT_FALSE(FrameBlockBytes(357913942, 0, 32, bytes));
    EXPECT_FALSE(FrameBlockBytes(1, 178956970, 32, bytes));
    EXPECT_TRUE(FrameBlockBytes(178956969, 1, 32, bytes));
    EXPECT_EQ(bytes, 4294967280u);
    EXPECT_TRUE(FrameBlockBytes(357913942, 0, 64, bytes));
    EXPECT_EQ(bytes, 8589934608u);
    EXPECT_TRUE(FrameBlockBytes(-5, 7, 32, bytes));
    EXPECT_EQ(bytes, 168u);
    EXPECT_TRUE(FrameBlockBytes(2147483647, 2147483647, 64, bytes));
    EXPECT_EQ(bytes, std::uint64_t{48} * 2147483647);
}

// On a 32-bit build the block of this file's counts would wrap round to 16 bytes; the
// file is long enough (in a hole) to give every vertex it claims.
TEST(GmsMemory, ABlockTooLargeForA32BitBuildFailsWithOutOfMemory) {
    TempFolder folder;
    const std::string path = WriteSparse(
        folder, "New object\nnumverts numfaces\n357913942 0\n\n1 2 3\n4 5 6\n7 8 9\n1 1 1\n",
        5LL * 357913942 + 100);
    for (const int threads : {1, 2}) {
        TGLMultyMesh mesh;
        EXPECT_THROW(mesh.LoadFromFile(path, {.Threads = threads, .AddressBits = 32}),
                     EOutOfMemory);
        EXPECT_EQ(mesh.FrameCount(), 0);
    }
}

std::ptrdiff_t OpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

// Runs in a child process with its address space capped above what it uses and its
// threads need, far below the arrays of the file's second block: every load fails for lack
// of memory, on one pass and on threads. Exits with 0 when no descriptor was left open.
// (Capped tighter, so that threads fail too, the sanitizers' own runtimes hang.)
[[noreturn]] void FailLoadsWithCappedAddressSpace(const std::string& path) {
    TGLMultyMesh warmUp;
    try {
        warmUp.LoadFromFile(path + ".missing");
    } catch (...) {
    }
    const std::ptrdiff_t before = OpenDescriptors();
    const rlim_t cap = static_cast<rlim_t>(CurrentFootprint().address + 512 * kMiB);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    for (int i = 0; i < 300; ++i) {
        TGLMultyMesh mesh;
        try {
            mesh.LoadFromFile(path, GmsLoadOptions{.Threads = 1 + i % 8});
            _exit(3);
        } catch (const EOutOfMemory&) {
        } catch (...) {
            _exit(4);
        }
    }
    _exit(OpenDescriptors() == before ? 0 : 1);
}

TEST(GmsMemory, FailedLoadsLeaveNoDescriptorOpen) {
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += std::string(kTriangleBlock) + std::string(kLargeClaim);
    const std::string path = WriteSparse(folder, text, kLargeClaimFileBytes);
    EXPECT_EXIT(FailLoadsWithCappedAddressSpace(path), ::testing::ExitedWithCode(0), "");
}

} // namespace
