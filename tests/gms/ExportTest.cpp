// Export through assimp, and import of the export: the same positions come back.

#include "GmsWriter.h"
#include "Mesh.h"
#include "ModelExport.h"
#include "ModelImport.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// ImportModels wants a progress callback; these tests have no use for the counts.
void noProgress(std::size_t, std::size_t) {}

// Two frames of a small tetrahedron, the second moved up by 1 along our Z.
std::string WriteTetrahedra(const TempFolder& folder) {
    std::vector<MeshFrame> frames(2);
    // Frame k is raised by k: the z values are 0, 0, 0.125 and 3 in frame 0, and 1, 1, 1.125 and 4
    // in frame 1. The shape has no symmetry, so swapped or mirrored axes would show.
    for (int k = 0; k < 2; ++k) {
        const float up = static_cast<float>(k);
        frames[k].Vertices = {{0.25f, -0.5f, up},
                              {1.5f, 0.0f, up},
                              {0.0f, 2.0f, up + 0.125f},
                              {0.5f, 0.5f, up + 3.0f}};
        frames[k].Faces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
        ComputeNormals(frames[k]);
    }
    const std::string path = (folder.Path() / "tetra.gms").string();
    const std::vector<GmsFrame> views = {ViewOf(frames[0]), ViewOf(frames[1])};
    WriteGmsFile(path, views);
    return path;
}

TEST(Export, ImportOfAnExportGivesBackThePositions) {
    TempFolder folder;
    const std::string gms = WriteTetrahedra(folder);
    TGLMultyMesh original;
    original.LoadFromFile(gms);
    // The raised frame is the one compared, so an export of frame 0 by mistake would be off by 1
    // in z.
    const TGLMesh& frame1 = *(*original.Meshes)[1];

    for (const char* extension : {"obj", "ply", "stl", "glb", "dae", "3mf"}) {
        SCOPED_TRACE(extension);
        ExportOptions options{gms, (folder.Path() / (std::string("out.") + extension)).string(), 1,
                              false};
        // A single frame is written under the very name given, with no number added.
        ASSERT_EQ(ExportFrames(options), std::vector<std::string>{options.Output});
        ImportOptions back;
        back.Models = {options.Output};
        back.KeepPlace = true;
        const std::vector<MeshFrame> frames = ImportModels(back, noProgress);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].Faces.size(), 4u);
        // Every original corner of every face comes back at the same place (STL keeps no
        // shared vertices, so faces are compared corner by corner).
        for (int f = 0; f < 4; ++f) {
            const TFace& a = frame1.Faces[f];
            const TFace& b = frames[0].Faces[static_cast<std::size_t>(f)];
            // Corners are compared in their order within the face, so a reversed winding or a
            // different first corner fails as well.
            const std::int32_t ca[3] = {a.a, a.b, a.c}, cb[3] = {b.a, b.b, b.c};
            for (int c = 0; c < 3; ++c) {
                const TVertex& p = frame1.Vertices[ca[c]];
                const TVertex& q = frames[0].Vertices[static_cast<std::size_t>(cb[c])];
                // The small tolerance allows for rounding on the way through the formats and the
                // change of axes.
                EXPECT_NEAR(p.x, q.x, 1e-5);
                EXPECT_NEAR(p.y, q.y, 1e-5);
                EXPECT_NEAR(p.z, q.z, 1e-5);
            }
        }
    }
}

TEST(Export, AllWritesANumberedSequenceThatImportsInOrder) {
    TempFolder folder;
    const std::string gms = WriteTetrahedra(folder);
    ExportOptions options{gms, (folder.Path() / "walk.obj").string(), 0, true};
    const std::vector<std::string> written = ExportFrames(options);
    ASSERT_EQ(written.size(), 2u);
    // With the last option set, a four-digit frame number goes before the extension, starting from
    // 0000.
    EXPECT_EQ(std::filesystem::path(written[0]).filename(), "walk_0000.obj");
    EXPECT_EQ(std::filesystem::path(written[1]).filename(), "walk_0001.obj");
    ImportOptions back;
    // The files are handed over in reverse, so the frames can come out right only if the import
    // sorts them by name or number.
    back.Models = {written[1], written[0]};
    back.KeepPlace = true;
    const std::vector<MeshFrame> frames = ImportModels(back, noProgress);
    ASSERT_EQ(frames.size(), 2u);
    // Vertex 0 lies at the height its frame was raised by, which tells the two frames apart.
    EXPECT_FLOAT_EQ(frames[0].Vertices[0].z, 0.0f);
    EXPECT_FLOAT_EQ(frames[1].Vertices[0].z, 1.0f);
}

TEST(Export, RefusesAnUnknownFormatAndAMissingFrame) {
    TempFolder folder;
    const std::string gms = WriteTetrahedra(folder);
    // Frame 0 exists, so the extension is the reason for the refusal.
    EXPECT_THROW(ExportFrames({gms, (folder.Path() / "out.xyz").string(), 0, false}),
                 std::runtime_error);
    try {
        // With two frames, 2 is the first number past the end; the message must give the range
        // that exists.
        ExportFrames({gms, (folder.Path() / "out.obj").string(), 2, false});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), gms + ": no frame 2; the file holds frames 0 to 1");
    }
    // The frame has to be checked before the output is created, or an empty file could stay
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.obj"));
}

} // namespace
