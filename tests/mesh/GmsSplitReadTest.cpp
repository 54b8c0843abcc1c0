// However a file is read -- in one pass or split among threads, from a regular file or
// from a pipe, in reads of any size down to a byte -- it gives the same frames, arrays,
// failure and report, byte for byte, as the one pass with the reader's own reads.

#include "Errors.h"
#include "GmsLoadReport.h"
#include "GmsSplitRecords.h"
#include "MeshTestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A block of `vertices` vertices and as many faces, with numbers of about `digits` digits,
// in the layout the writer uses.
std::string Block(int index, int vertices, int digits) {
    const std::string tail(static_cast<std::size_t>(digits > 1 ? digits - 1 : 0), '3');
    const auto real = [&](int i, int k) {
        return std::to_string((i * 7 + k * 3 + index) % 5 - 2) + "." + tail + std::to_string(k);
    };
    std::string text = "New object\nframe " + std::to_string(index) + "\nnumverts numfaces\n" +
                       std::to_string(vertices) + " " + std::to_string(vertices) +
                       "\nMesh vertices:\n";
    for (int i = 0; i < vertices; ++i)
        text += real(i, 0) + " " + real(i, 1) + " " + real(i, 2) + "\n";
    text += "end vertices\nMesh faces:\n";
    for (int i = 0; i < vertices; ++i)
        text += std::to_string(i + 1) + " " + std::to_string((i + 1) % vertices + 1) + " " +
                std::to_string((i + 2) % vertices + 1) + "\n";
    text += "end faces\nFace normals:\n";
    for (int i = 0; i < vertices; ++i)
        text += real(i, 2) + " " + real(i, 0) + " " + real(i, 1) + "\n";
    text += "end face normals\nVertex normals:\n";
    for (int i = 0; i < vertices; ++i)
        text += real(i, 1) + " " + real(i, 1) + " " + real(i, 0) + "\n";
    return text + "end vertex normals\nend mesh\n";
}

std::string Blocks(int count, int vertices, int digits) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Block(i, vertices + i % 3, digits);
    return text;
}

// Replaces the first `what` at or after the n-th "New object".
std::string InBlock(std::string text, int n, const std::string& what, const std::string& with) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i)
        at = text.find("New object", i == 0 ? 0 : at + 1);
    at = text.find(what, at);
    return text.replace(at, what.size(), with);
}

struct Layout {
    const char* name;
    std::string text;
};

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

std::vector<Layout> Layouts() {
    const std::string five = Blocks(5, 6, 4);
    const std::string empty = "New object\nnumverts numfaces\n0 0\n";
    const std::string large = Block(0, 90, 3) + "between\n" + Block(1, 3, 2);
    const std::string zeros(1500, '0'), sevens(1500, '7');
    return {
        {"five blocks", five},
        {"short numbers", Blocks(6, 9, 1)},
        {"long numbers", Blocks(3, 4, 300)},
        {"a line longer than many reads",
         Blocks(2, 3, 2) + std::string(5000, 'x') + "\n" + Blocks(2, 3, 2)},
        {"text before and between blocks",
         "header\nNew objects\n" + Block(0, 3, 3) + "numverts numfaces\n9 9\n" + Block(1, 3, 3)},
        // The seven ignored lines of a block without records take the next block's first
        // lines, and with them its "New object".
        {"counts that run into the next block", empty + five},
        // The last pair of ignored lines is the next block's first two, its vertex normal the
        // third.
        {"records that run past the next block's marker",
         "New object\nnumverts numfaces\n1 0\nv\n1 1 1\nf\nf\nn\nn\nNew object\nname\n5 5 5\n" +
             Block(9, 4, 2).substr(Block(9, 4, 2).find("numverts")) + five},
        {"records that run into the next block's marker",
         InBlock(five, 1, "7 7\n", "7 7\n") +
             InBlock(Block(9, 7, 2), 0, "end vertices\nMesh faces:\n", "")},
        {"more vertices than given", InBlock(five, 2, "\n6 6\n", "\n9 6\n")},
        {"a second marker before the counts",
         "New object\nname\n" + five.substr(0, five.find("New object", 1)) + five},
        {"a failure in block 3 of 5", InBlock(five, 2, ".3332", ".333,2")},
        {"a failing count in block 4 of 5", InBlock(five, 3, "\n6 6\n", "\n6 6.0\n")},
        {"a failure in the first block", InBlock(five, 0, "end faces", "1 x 1\nend faces")},
        {"faces outside the vertices",
         InBlock(InBlock(five, 1, "\n1 2 3\n", "\n1 2 99\n"), 3, "\n2 3 4\n", "\n0 3 4\n")},
        {"a final Ctrl-Z", five + "\x1a"},
        {"a final Ctrl-Z after a marker", five + "New object\x1a"},
        {"CR LF line ends", WithCrLf(five)},
        {"CRs inside the markers", "New\r object\r\n" + five.substr(11) + "\rNew object\n"},
        {"a truncated last block", five.substr(0, five.size() - 200)},
        {"a last block cut inside its faces", five + Block(7, 5, 3).substr(0, 180)},
        {"a block without counts at the end", five + "New object\nname\n"},
        // The first block's search for its counts takes in every later block.
        {"no counts anywhere",
         [text = five]() mutable {
             for (std::size_t at; (at = text.find("numverts numfaces")) != std::string::npos;)
                 text.replace(at, 8, "numvert");
             return text;
         }()},
        {"markers only",
         [] {
             std::string text;
             for (int i = 0; i < 300; ++i)
                 text += "New object\n";
             return text;
         }()},
        {"no line end at the end", five.substr(0, five.size() - 1)},
        // A block larger than a thread's share has its records read on every thread, when
        // each stands on a line of its own; anything else in it goes back to the one pass.
        {"one large block", large},
        {"one large block with CR LF line ends", WithCrLf(large)},
        {"one large block with a record over two lines",
         InBlock(large, 0, "\n7 8 9\n", "\n7 8\n9\n")},
        {"one large block with an empty line among its records",
         InBlock(large, 0, "\n7 8 9\n", "\n\n7 8 9\n")},
        {"one large block with a failing number", InBlock(large, 0, "\n7 8 9\n", "\n7 8 9x\n")},
        {"one large block with a dropped face", InBlock(large, 0, "\n7 8 9\n", "\n7 8 0\n")},
        {"one large block with a marker among its ignored lines",
         InBlock(large, 0, "end faces", "New object")},
        {"one large block that the file ends inside", large.substr(0, large.size() - 100)},
        {"an empty block before a large stretch of lines between blocks",
         "New object\nnumverts numfaces\n0 0\na\nb\nc\nd\ne\nf\n" + std::string(2000, '\n') + five},
        // Lines of the usual form between lines of every other, where the lines read
        // many at a time give way to those read one number at a time and back.
        {"record lines of every form",
         [] {
             const char* lines[] = {"0.5 -1.25 2.75",
                                    "1.2345678901234 0.1 -0.2",
                                    "1.23456789012345 0.1 -0.2",
                                    "1e-3 2.5 3.5",
                                    "+1.5 2.5 3.5",
                                    "1.5\t2.5\t3.5",
                                    "  1.5 2.5 3.5 and more",
                                    "12.5 2.5 3.5",
                                    "1 2 3",
                                    "-0.0 0.0 9.9",
                                    "0.50000002980232239 1.5 2.5",
                                    "1.5 2.5 3.5\r"};
             std::string records;
             for (int i = 0; i < 60; ++i)
                 records += std::string(lines[i % 12]) + "\n";
             std::string faces;
             for (int i = 0; i < 60; ++i)
                 faces += i % 7 == 3 ? "0012 +3 4\n" : i % 7 == 5 ? "1 2 61\n" : "1 2 60\n";
             return "New object\nnumverts numfaces\n60 60\nv\n" + records + "a\nb\n" + faces +
                    "c\nd\n" + records + "e\nf\n" + records;
         }()},
        // Tokens longer than a window of the small reads, taken in pieces there.
        {"long numbers among short ones",
         [&] {
             std::string text = InBlock(five, 1, "\n7 7\n", "\n" + zeros + "7 " + zeros + "7\n");
             text = InBlock(text, 2, ".3331", ".3331" + zeros + "1");
             text = InBlock(text, 3, "\n1 2 3\n", "\n1 " + zeros + "2 3\n");
             text = InBlock(text, 4, "-2.3330", "1.000000059604644775390625" + zeros + "1");
             return InBlock(text, 4, "1.3331", "0.25e" + zeros + "1");
         }()},
        {"a long number that fails", InBlock(five, 2, ".3332", ".3332" + sevens + "x" + sevens)},
        {"a long count that fails", InBlock(five, 1, "\n7 7\n", "\n7 " + sevens + sevens + "\n")},
        {"a long token on an ignored line",
         InBlock(five, 1, "end vertices", sevens + "x" + sevens)},
        {"a long face number that drops its face",
         InBlock(five, 1, "\n1 2 3\n", "\n1 2 " + zeros + "99\n")},
        {"a long number before a long rest of its line",
         InBlock(five, 0, "-1.3332", "-1.3332" + sevens + " " + sevens + " " + sevens)},
        {"a long number on a line of its own", InBlock(five, 0, "-1.3332", "\n" + sevens + "\n")},
        {"a long number at the end of the file",
         five + "New object\nnumverts numfaces\n1 0\n\n1 " + zeros + "1"},
        {"a long number at the end before a Ctrl-Z",
         five + "New object\nnumverts numfaces\n1 0\n\n1 2 " + sevens + "\x1a"},
        {"one large block without faces",
         [] {
             std::string text = "New object\nnumverts numfaces\n90 0\nv\n";
             for (int pass = 0; pass < 2; ++pass) {
                 for (int i = 0; i < 90; ++i)
                     text += std::to_string(i) + ".5 1.25 -" + std::to_string(i) + "\n";
                 text += pass == 0 ? "a\nb\nc\nd\ne\nf\n" : "";
             }
             return text;
         }()},
    };
}

// Everything a load leaves, as bytes.
struct Outcome {
    std::vector<std::string> frames;
    std::string failure;
    GmsLoadReport report;
};

template <class T> void Append(std::string& out, const T* items, std::int32_t count) {
    if (count > 0) out.append(reinterpret_cast<const char*>(items), sizeof(T) * std::size_t(count));
}

Outcome Describe(const TGLMultyMesh& mesh, std::string failure, GmsLoadReport report) {
    Outcome outcome{{}, std::move(failure), std::move(report)};
    for (const TGLMesh* frame : *mesh.Meshes) {
        std::string bytes;
        Append(bytes, &frame->VertexCount, 1);
        Append(bytes, &frame->HeldVertices, 1);
        Append(bytes, &frame->FaceCount, 1);
        Append(bytes, &frame->Extent, 1);
        Append(bytes, frame->Vertices, frame->HeldVertices);
        Append(bytes, frame->Faces, frame->FaceCount);
        Append(bytes, frame->FaceNormals, frame->FaceCount);
        Append(bytes, frame->VertexNormals, frame->HeldVertices);
        outcome.frames.push_back(bytes);
    }
    return outcome;
}

Outcome Load(const std::string& path, const GmsLoadOptions& given) {
    GmsLoadReport report;
    GmsLoadOptions options = given;
    options.Report = &report;
    TGLMultyMesh mesh;
    std::string failure;
    try {
        mesh.LoadFromFile(path, options);
    } catch (const EProgramError& e) {
        failure = e.what();
    }
    return Describe(mesh, failure, report);
}

// The text through a pipe, written by a thread of its own.
Outcome LoadThroughAPipe(const std::string& text, std::size_t chunkBytes) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::jthread writer([&text, fd = ends[1]] {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    Outcome outcome = Load("/proc/self/fd/" + std::to_string(ends[0]),
                           {.AllowPipes = true, .ChunkBytes = chunkBytes});
    // A failed load stops reading early: drain the rest so that the writer can finish.
    char sink[4096];
    while (::read(ends[0], sink, sizeof sink) > 0) {
    }
    writer.join();
    ::close(ends[0]);
    return outcome;
}

void ExpectSame(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.failure, b.failure);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_TRUE(a.frames[i] == b.frames[i]) << "frame " << i;
    EXPECT_EQ(a.report.Blocks.size(), b.report.Blocks.size());
    EXPECT_EQ(a.report.DroppedFaces.size(), b.report.DroppedFaces.size());
    EXPECT_TRUE(a.report == b.report) << "the reports differ";
}

class GmsSplitRead : public ::testing::TestWithParam<Layout> {};

TEST_P(GmsSplitRead, EveryWayOfReadingGivesTheSameLoad) {
    const std::string& text = GetParam().text;
    TempFolder folder;
    const std::string path = folder.Write("layout.gms", text);
    const Outcome reference = Load(path, {.Threads = 1});
    ASSERT_FALSE(reference.report.Blocks.empty());
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                    std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        for (const int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes on " +
                         std::to_string(threads) + " threads");
            ExpectSame(Load(path, {.ChunkBytes = chunk, .Threads = threads}), reference);
        }
        SCOPED_TRACE("a pipe, reads of " + std::to_string(chunk) + " bytes");
        ExpectSame(LoadThroughAPipe(text, chunk), reference);
    }
}

// A large block with a line longer than a thread holds (1 MiB) is read in one pass, with
// the same result.
TEST(GmsSplitReadLongLine, ALargeBlockWithALongLineReadsAsInOnePass) {
    TempFolder folder;
    const std::string text =
        InBlock(Block(0, 90000, 3), 0, "end faces", "end faces" + std::string(3 << 20, 'x'));
    const std::string path = folder.Write("long.gms", text);
    const Outcome reference = Load(path, {.Threads = 1});
    ASSERT_EQ(reference.frames.size(), 1u);
    for (const int threads : {2, 8})
        ExpectSame(Load(path, {.Threads = threads}), reference);
}

// A large block's records are read on the threads, not given up for the one pass, wherever
// the block lies in the file and wherever the threads' ranges cut its lines: each range's
// first line is numbered from the line feeds counted while the block starts were looked for.
TEST(GmsSplitReadOnThreads, ALargeBlockAnywhereInTheFileIsReadOnTheThreads) {
    const std::string large = Block(0, 300, 3);
    const std::string small = Blocks(2, 4, 2);
    const Layout cases[] = {
        {"first in the file", large},
        {"after other blocks and lines", small + "between\nlines\n" + large},
        // Its "New object" line in a later thread's range than the first.
        {"after a third of the file", Blocks(40, 4, 2) + large},
        {"with more lines before its counts",
         InBlock(small + large, 2, "numverts", "a name\nmore\nnumverts")},
        {"with CR LF line ends", WithCrLf(small + large)},
        {"before other blocks", large + small},
    };
    TempFolder folder;
    for (const Layout& c : cases) {
        const std::string path = folder.Write("large.gms", c.text);
        const Outcome reference = Load(path, {.Threads = 1});
        for (const std::size_t chunk : {std::size_t{64}, std::size_t{100}, std::size_t{333}})
            for (const int threads : {2, 3, 4, 7}) {
                SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk) +
                             " bytes on " + std::to_string(threads) + " threads");
                const std::int64_t before = GmsBlocksReadOnThreads();
                ExpectSame(Load(path, {.ChunkBytes = chunk, .Threads = threads}), reference);
                EXPECT_EQ(GmsBlocksReadOnThreads() - before, 1);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(, GmsSplitRead, ::testing::ValuesIn(Layouts()),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

} // namespace
