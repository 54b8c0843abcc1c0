// Writes the sample scene into the folder named on the command line: the figure's
// dances and still pose, the three trees and the prop, each as a GMS file at the path
// the viewer opens it from.

#include "Dances.h"
#include "Parts.h"
#include "Prop.h"
#include "Trees.h"

#include "GmsWriter.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The floor's rim must stay the largest coordinate, or the figure would change size.
void CheckInsideFloor(const Surface& figure, const std::string& file, int frame) {
    double reach = 0;
    for (Vec3 p : figure.points)
        reach = std::max({reach, p.x, p.y, p.z});
    if (reach > floorRadius - 0.01)
        throw std::runtime_error(file + ", frame " + std::to_string(frame) +
                                 ": the figure reaches " + std::to_string(reach) +
                                 ", beyond the floor's rim");
}

std::vector<MeshFrame> FigureFrames(const std::string& file, int count,
                                    const std::function<Pose(double)>& pose) {
    static const Surface floor = DanceFloor();
    std::vector<MeshFrame> frames;
    for (int k = 0; k < count; ++k) {
        Surface s = Figure(pose(double(k) / count));
        CheckInsideFloor(s, file, k);
        s.Append(floor);
        frames.push_back(Bake(s));
    }
    return frames;
}

void Write(const fs::path& folder, const std::string& file, const std::vector<MeshFrame>& frames) {
    fs::path path = folder / file;
    fs::create_directories(path.parent_path());
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(path.string(), views);
}

void WriteScene(const fs::path& folder) {
    for (const Dance& d : Dances())
        Write(folder, d.file, FigureFrames(d.file, d.frames, d.pose));
    Write(folder, "1/l.gms", FigureFrames("1/l.gms", 1, [](double) { return StillPose(); }));

    Write(folder, "tree/bereza.gms", {Bake(Birch())});
    Write(folder, "tree/dub.gms", {Bake(Oak())});
    Write(folder, "tree/elka.gms", {Bake(Fir())});

    std::vector<MeshFrame> prop;
    for (int k = 0; k < propFrames; ++k)
        prop.push_back(Bake(Halo(k)));
    Write(folder, "12.gms", prop);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCENE-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        WriteScene(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
