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
void checkInsideFloor(const Surface& figure, const std::string& file, int frame) {
    double reach = 0;
    for (Vec3 p : figure.points)
        reach = std::max({reach, p.x, p.y, p.z});
    if (reach > floorRadius - 0.01)
        throw std::runtime_error(file + ", frame " + std::to_string(frame) +
                                 ": the figure reaches " + std::to_string(reach) +
                                 ", beyond the floor's rim");
}

std::vector<MeshFrame> figureFrames(const std::string& file, int count,
                                     const std::function<Pose(double)>& pose) {
    static const Surface floor = danceFloor();
    std::vector<MeshFrame> frames;
    for (int k = 0; k < count; ++k) {
        Surface s = figure(pose(double(k) / count));
        checkInsideFloor(s, file, k);
        s.append(floor);
        frames.push_back(bake(s));
    }
    return frames;
}

void write(const fs::path& folder, const std::string& file, const std::vector<MeshFrame>& frames) {
    fs::path path = folder / file;
    fs::create_directories(path.parent_path());
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(path.string(), views);
}

void writeScene(const fs::path& folder) {
    for (const Dance& d : dances())
        write(folder, d.file, figureFrames(d.file, d.frames, d.pose));
    write(folder, "1/l.gms", figureFrames("1/l.gms", 1, [](double) { return stillPose(); }));

    write(folder, "tree/bereza.gms", {bake(birch())});
    write(folder, "tree/dub.gms", {bake(oak())});
    write(folder, "tree/elka.gms", {bake(fir())});

    std::vector<MeshFrame> prop;
    for (int k = 0; k < propFrames; ++k)
        prop.push_back(bake(halo(k)));
    write(folder, "12.gms", prop);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCENE-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        writeScene(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
