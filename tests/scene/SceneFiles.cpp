/*
 * Supplies the scene tests with a table of files, meshes read through a cache that lasts the whole
 * run, and measurements on single frames. A test takes a path from the table, fetches a frame by
 * path and index, and passes it to the measuring functions. For a figure, the triangles are
 * grouped into connected parts, the floor is picked out, and the corners of the rest are
 * collected.
 */
#include "SceneFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <set>

void PrintTo(const SceneFile& file, std::ostream* out) {
    *out << file.path;
}

const std::vector<SceneFile>& sceneFiles() {
    static const std::vector<SceneFile> files = {
        {"3/1.gms", Kind::Dance},          {"3/2.gms", Kind::Dance},
        {"3/3.gms", Kind::Dance},          {"3/4.gms", Kind::Dance},
        {"11/bodydance.gms", Kind::Dance}, {"22/dance.gms", Kind::Dance},
        {"33/dance1.gms", Kind::Dance},    {"44/dance2.gms", Kind::Dance},
        {"1/11.gms", Kind::Dance},         {"1/22.gms", Kind::Dance},
        {"1/33.gms", Kind::Dance},         {"1/l.gms", Kind::StillPose},
        {"tree/bereza.gms", Kind::Tree},   {"tree/dub.gms", Kind::Tree},
        {"tree/elka.gms", Kind::Tree},     {"12.gms", Kind::Prop},
    };
    return files;
}

std::vector<std::string> filesOfKind(Kind kind) {
    std::vector<std::string> out;
    for (const SceneFile& f : sceneFiles())
        if (f.kind == kind) out.push_back(f.path);
    return out;
}

std::string scenePath(const std::string& file) {
    return std::string(SCENE_DIR) + "/" + file;
}

const TGLMultyMesh& loaded(const std::string& file) {
    static std::map<std::string, std::unique_ptr<TGLMultyMesh>> cache;
    // A new path gets a null slot here, which marks it as not yet loaded. References handed out
    // earlier stay valid as the map grows.
    auto& slot = cache[file];
    if (!slot) {
        slot = std::make_unique<TGLMultyMesh>();
        slot->LoadFromFile(scenePath(file));
    }
    return *slot;
}

const TGLMesh& frameOf(const std::string& file, int index) {
    return *loaded(file).Meshes->at(static_cast<std::size_t>(index));
}

Vec3 pointOf(const TVertex& v) {
    return {v.x, v.y, v.z};
}

double largestCoordinate(const TGLMesh& frame) {
    // Starts at 0 and compares signed values, so a frame with only negative coordinates gives 0.
    double m = 0;
    for (int i = 0; i < frame.VertexCount; ++i)
        m = std::max({m, double(frame.Vertices[i].x), double(frame.Vertices[i].y),
                      double(frame.Vertices[i].z)});
    return m;
}

namespace {

// Finds the corner that stands for i's group, pointing corners on the way at their grandparents to
// shorten later searches.
int root(std::vector<int>& parent, int i) {
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

// Union-find over corner indices: faces (0, 1, 2) and (2, 3, 4) share corner 2, so 3 and 4 join
// root 0 and both faces form one part. Corners at one position with different indices stay apart.
std::vector<std::vector<int>> parts(const TGLMesh& frame) {
    std::vector<int> parent(frame.VertexCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (int f = 0; f < frame.FaceCount; ++f) {
        const TFace& face = frame.Faces[f];
        parent[root(parent, face.b)] = root(parent, face.a);
        parent[root(parent, face.c)] = root(parent, face.a);
    }
    std::map<int, std::vector<int>> byRoot;
    for (int f = 0; f < frame.FaceCount; ++f)
        byRoot[root(parent, frame.Faces[f].a)].push_back(f);
    std::vector<std::vector<int>> out;
    for (auto& [r, faces] : byRoot)
        out.push_back(std::move(faces));
    return out;
}

int floorPart(const TGLMesh& frame, const std::vector<std::vector<int>>& partList) {
    int best = 0;
    double bestX = -1e30;
    for (std::size_t p = 0; p < partList.size(); ++p) {
        for (int corner : cornersOf(frame, partList[p])) {
            // On a tie the earlier part wins.
            if (frame.Vertices[corner].x > bestX) {
                bestX = frame.Vertices[corner].x;
                best = static_cast<int>(p);
            }
        }
    }
    return best;
}

std::vector<int> cornersOf(const TGLMesh& frame, const std::vector<int>& faces) {
    std::set<int> corners;
    for (int f : faces)
        corners.insert({frame.Faces[f].a, frame.Faces[f].b, frame.Faces[f].c});
    return {corners.begin(), corners.end()};
}

// Parts share no corner, so skipping the floor's faces drops exactly its corners; a corner of no
// face is absent too.
std::vector<int> figureCorners(const TGLMesh& frame) {
    auto partList = parts(frame);
    int floor = floorPart(frame, partList);
    std::vector<int> faces;
    for (std::size_t p = 0; p < partList.size(); ++p)
        if (static_cast<int>(p) != floor)
            faces.insert(faces.end(), partList[p].begin(), partList[p].end());
    return cornersOf(frame, faces);
}

double largestMove(const TGLMesh& from, const TGLMesh& to) {
    double m = 0;
    // Corners are paired by index, so `to` needs at least as many as `from`.
    for (int i = 0; i < from.VertexCount; ++i)
        m = std::max(m, Length(pointOf(to.Vertices[i]) - pointOf(from.Vertices[i])));
    return m;
}
