// Our reader of OBJ files of triangles against assimp's import of the same files, its
// vertices unjoined: the same frame to the bit for every file it takes, and every file it
// does not take left to assimp.

#include "ObjFile.h"
#include "AssimpImport.h"
#include "ScenePose.h"
#include "TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The frame as the import makes it through assimp, the pose placing the mesh.
MeshFrame AssimpFrame(const std::string& path) {
    // The pose is a temporary built on the model's scene, so the model is a local that outlives
    // it; only the finished frame is returned.
    const ModelScene model(path, 0, false);
    return ScenePose(model.Scene(), nullptr, model.StoredWeights()).At(0.0);
}

// Comparing bytes tells -0 from 0, which == on floats does not. The sizes must match first, or
// memcmp would read past the shorter vector. T must have no padding, whose bytes could differ
// between equal values.
template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The two faces share vertices 1 and 3 but lie in different planes, z = 0 and x = 0, so their
// normals differ and a mix-up between them shows.
constexpr char kTriangles[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\n";

TEST(ObjFile, ReadsWhatAssimpReadsToTheBit) {
    // In the case of references from the end, a negative index counts back from the vertices read
    // so far: after three of them -3 -2 -1 means 1 2 3, and after the fourth -1 -2 -3 means 4 3 2.
    // The first face there names vertices that only come later, so positive indices cannot be
    // checked until the whole file is read.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"triangles", kTriangles},
        {"line ends and blanks",
         "# made by hand\r\nv 0 0 0\r\nv\t1 0   0 \r\nv 0 1 0\r\n\r\nf 1 2 3 \r\nf 3 2 1"},
        {"references from the end and ahead",
         "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 2 2 2\nf -1 -2 -3\nf 4 1 2\n"},
        {"texture coordinates and normals",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0 0\nvn 0 0 1\n"
         "f 1/1/1 2/2/1 3/1/1\nf 3//1 2//1 1//1\nf 1/2 2/1 3/2\nf -3/-1/-1 -2/-2/-1 -1/-1/-1\n"},
        {"an object, a group and smoothing",
         "o torus\ng body\nv 0 0 0\nv 1 0 0\nv 0 1 0\ns 1\nf 1 2 3\ns off\nf 2 3 1\n"},
        {"numbers assimp's way",
         "v 1e-3 -2.5E+2 -.5\nv 5. +1 0.12345678901234567890123\nv -0 -0.0 123456789012\n"
         "v 3.4e38 1e-45 -7e1\nv 1.e5 +.5 1\nf 1 2 3\nf 2 3 4\nf 5 4 3\n"},
    };
    TempFolder folder;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = folder.Write(std::string(file.name) + ".obj", file.text);
        const std::optional<MeshFrame> ours = ReadTriangleObj(path);
        // An empty result means the file is left to assimp, which for these files is a failure.
        // The assert also stops the test before ours is dereferenced.
        ASSERT_TRUE(ours.has_value());
        const MeshFrame theirs = AssimpFrame(path);
        EXPECT_TRUE(SameBytes(ours->Vertices, theirs.Vertices));
        EXPECT_TRUE(SameBytes(ours->Faces, theirs.Faces));
        EXPECT_TRUE(SameBytes(ours->FaceNormals, theirs.FaceNormals));
        EXPECT_TRUE(SameBytes(ours->VertexNormals, theirs.VertexNormals));
    }
}

TEST(ObjFile, WithoutVertexNormalsKeepsTheFaceNormals) {
    TempFolder folder;
    const std::string path = folder.Write("triangles.obj", kTriangles);
    const MeshFrame full = *ReadTriangleObj(path);
    const MeshFrame facets = *ReadTriangleObj(path, false);
    EXPECT_EQ(facets.Vertices, full.Vertices);
    EXPECT_EQ(facets.Faces, full.Faces);
    EXPECT_EQ(facets.FaceNormals, full.FaceNormals);
    EXPECT_TRUE(facets.VertexNormals.empty());
}

// What assimp reads otherwise, or refuses with its own message.
TEST(ObjFile, LeavesEveryOtherFileToAssimp) {
    // Three vertices and no face: a case appending "f 1 2 4" is one past the end, and -4 is one
    // before the start, as 3 + 1 - 4 = 0.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Many cases are one step away from a file accepted above, and so mark where the reader must
    // stop. A coordinate may be -.5 or +.5 but not .5, and a group may stand before the faces but
    // not between them. Widening the reader means moving such a case to the other test, where its
    // frame is compared with assimp's.
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"a quad", triangle + "v 1 1 0\nf 1 2 4 3\n"},
        {"a line", triangle + "f 1 2 3\nl 1 2\n"},
        {"materials", "mtllib a.mtl\n" + triangle + "usemtl red\nf 1 2 3\n"},
        {"a group between faces", triangle + "f 1 2 3\ng second\nf 3 2 1\n"},
        {"vertex colours", "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 0 1 0 1 0 0\nf 1 2 3\n"},
        {"a weight", "v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\nf 1 2 3\n"},
        {"a comma for a point", "v 0,5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"a number begun with a point", "v .5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"an exponent without digits", "v 1E 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"text after a number", "v 0 0 0 # origin\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"a line begun with a blank", triangle + " f 1 2 3\n"},
        {"a joined line", "v 0 0 \\\n0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"index 0", triangle + "f 0 1 2\n"},
        {"an index past the vertices", triangle + "f 1 2 4\n"},
        {"an index before the first vertex", triangle + "f -4 1 2\n"},
        {"an index with a leading zero", triangle + "f 01 2 3\n"},
        {"a texture index without coordinates", triangle + "vn 0 0 1\nf 1/1 2/1 3/1\n"},
        {"a normal index past the normals", triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n"},
        {"no faces", triangle},
        {"too small for assimp", "v 0 0 0\nf 1 1 1"},
    };
    TempFolder folder;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // A file that is not taken gives an empty optional and no exception, so the caller can go
        // on to assimp.
        EXPECT_FALSE(ReadTriangleObj(folder.Write(std::string(file.name) + ".obj", file.text)));
    }
    // A file that cannot be opened is answered the same way as one that is not taken.
    EXPECT_FALSE(ReadTriangleObj((folder.Path() / "missing.obj").string()));
}

} // namespace
