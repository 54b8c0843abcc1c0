// gms: the command-line companion of korveldwarf. It only wires the command line to the
// tool's parts; each command's work is in the file named for it.

#include "Check.h"
#include "GmsLoad.h"
#include "Info.h"
#include "Mesh.h"
#include "ModelExport.h"
#include "ModelImport.h"
#include "PngFile.h"
#include "Progress.h"
#include "Render.h"
#include "Thumbnail.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* kAxes =
    "GMS files are Z-up, as the viewer shows them (it turns every object -90 degrees about X).\n"
    "assimp hands every format over Y-up, so import turns (x, y, z) into (x, -z, y) and an\n"
    "imported model stands in the viewer as it stood in its tool; export turns it back.";

constexpr int kMaxPicture = 16384;
// File managers ask for 128 to 1024; a larger square is refused before any memory is taken.
constexpr int kMaxThumbnail = 4096;

// "WxH" into two numbers of 1 .. kMaxPicture; a message for CLI11 when it is not one.
bool parsePair(const std::string& text, int& first, int& second) {
    static const std::regex pair("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(text, m, pair)) return false;
    first = std::stoi(m[1]);
    second = std::stoi(m[2]);
    return first >= 1 && second >= 1 && first <= kMaxPicture && second <= kMaxPicture;
}

CLI::Validator pairOf(const std::string& what) {
    return CLI::Validator(
        [what](std::string& text) {
            int a, b;
            return parsePair(text, a, b) ? std::string()
                                         : "expected " + what + ", two numbers of 1 to " +
                                               std::to_string(kMaxPicture) + " such as 4x4";
        },
        what);
}

// The import child's limits, for a model too large for the defaults, or a test that
// wants a hang to end sooner.
void addLimitOptions(CLI::App* command, ImportLimits& limits) {
    command
        ->add_option("--time-limit", limits.Seconds,
                     "seconds assimp may take over a model before it is stopped (default 60, "
                     "or KORVELDWARF_IMPORT_SECONDS)")
        ->check(CLI::Range(0.001, 1e9));
    command
        ->add_option_function<std::string>(
            "--memory-limit", [&limits](const std::string& text) { limits.Bytes = ParseByteSize(text); },
            "memory assimp may take, such as 8G or 512M (default 4G, or KORVELDWARF_IMPORT_MEMORY)")
        ->check(CLI::Validator(
            [](std::string& text) {
                try {
                    ParseByteSize(text);
                    return std::string();
                } catch (const std::invalid_argument&) {
                    return std::string("expected a size such as 8G, 512M or 4096K");
                }
            },
            "SIZE"));
}

int runImport(const ImportOptions& options, const std::string& output) {
    const std::vector<MeshFrame> frames = ImportModels(options, ShowProgress);
    std::vector<GmsFrame> views;
    for (const MeshFrame& f : frames)
        views.push_back(ViewOf(f));
    WriteGmsFile(output, views);
    return 0;
}

int runExport(const ExportOptions& options) {
    for (const std::string& path : ExportFrames(options))
        std::printf("%s\n", path.c_str());
    return 0;
}

int runRender(const std::string& input, const std::string& output, RenderOptions options) {
    TGLMultyMesh animation;
    LoadGms(animation, input);
    WritePng(output, RenderAnimation(animation, options));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Inspect, check, import, export and render GMS animations, the meshes "
                 "korveldwarf plays.",
                 "gms");
    app.set_version_flag("--version", std::string("gms ") + KORVELDWARF_VERSION);
    app.require_subcommand(1);
    app.footer(kAxes);

    std::vector<std::string> infoFiles;
    bool infoJson = false;
    CLI::App* infoCommand = app.add_subcommand(
        "info", "What files hold: GMS files as the viewer reads them (frames, counts, Extent, "
                "box, dropped faces, size, load time), other models as import reads them "
                "(meshes, counts, keyframes, animations)");
    infoCommand->add_option("FILE", infoFiles, "GMS files or models")->required();
    infoCommand->add_flag("--json", infoJson, "one JSON array, an object per file");
    ImportLimits infoLimits;
    addLimitOptions(infoCommand, infoLimits);

    std::vector<std::string> checkFiles;
    bool checkStrict = false;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "The reader's verdict on GMS files, with the place of each error and warning "
                 "as FILE:LINE:COLUMN; exit 0 when clean, 1 on an error");
    checkCommand->add_option("FILE", checkFiles, "GMS files")->required();
    checkCommand->add_flag("--strict", checkStrict, "exit 1 on a warning too");

    ImportOptions import;
    std::string importOutput;
    CLI::App* importCommand = app.add_subcommand(
        "import", "Make a GMS animation from models of any format assimp reads: a keyframe "
                  "model (MD2, MD3, MDL) one frame per keyframe, a skinned or morphing one at "
                  "--fps over its animation, several files one frame each in natural order");
    importCommand->add_option("MODEL", import.Models, "model files")->required();
    importCommand->footer(kAxes);
    importCommand->add_option("-o,--output", importOutput, "the GMS file to write")->required();
    importCommand->add_option("--fps", import.Fps, "frames per second of animation (default 60)")
        ->check(CLI::Range(0.001, 100000.0));
    importCommand->add_option("--animation", import.Animation,
                              "the animation to take, by name or index (default the first)");
    addLimitOptions(importCommand, import.Limits);

    ExportOptions exportOptions;
    CLI::App* exportCommand = app.add_subcommand(
        "export", "Write GMS frames through assimp's exporters; OUT's extension picks the format");
    exportCommand->add_option("FILE", exportOptions.Input, "a GMS file")->required();
    exportCommand->add_option("-o,--output", exportOptions.Output, "the file to write")->required();
    CLI::Option* frameOption =
        exportCommand->add_option("--frame", exportOptions.Frame, "the frame to write (default 0)")
            ->check(CLI::NonNegativeNumber);
    exportCommand
        ->add_flag("--all", exportOptions.All, "every frame, as OUT_0000.EXT, OUT_0001.EXT, ...")
        ->excludes(frameOption);
    exportCommand->footer("Formats: " + ExportExtensions() + "\n\n" + kAxes);

    std::string renderInput, renderOutput, renderSize = "800x600", renderSheet;
    RenderOptions render;
    CLI::App* renderCommand = app.add_subcommand(
        "render", "Draw a GMS animation offscreen as the viewer draws it, into a PNG file");
    renderCommand->add_option("FILE", renderInput, "a GMS file")->required();
    renderCommand->add_option("-o,--output", renderOutput, "the PNG file to write")->required();
    CLI::Option* renderFrame =
        renderCommand->add_option("--frame", render.Frame, "the frame to draw (default 0)")
            ->check(CLI::NonNegativeNumber);
    renderCommand->add_option("--size", renderSize, "picture size WxH (default 800x600)")
        ->check(pairOf("WxH"));
    renderCommand->add_flag("--smooth", render.Smooth, "smooth shading instead of facets");
    renderCommand
        ->add_option("--sheet", renderSheet,
                     "a contact sheet of COLSxROWS evenly spaced frames, each with its number")
        ->check(pairOf("COLSxROWS"))
        ->excludes(renderFrame);
    renderCommand->add_flag("--transparent", render.Transparent,
                            "a transparent background instead of the viewer's pink");

    ThumbnailOptions thumbnail;
    CLI::App* thumbnailCommand = app.add_subcommand(
        "thumbnail", "A file manager's thumbnail: frame 0 of a GMS file framed in a square PNG");
    thumbnailCommand->add_option("-s,--size", thumbnail.Size, "the square's side in pixels")
        ->required()
        ->check(CLI::Range(1, kMaxThumbnail));
    thumbnailCommand->add_option("INPUT", thumbnail.Input, "a GMS file")->required();
    thumbnailCommand->add_option("OUTPUT", thumbnail.Output, "the PNG file to write")->required();
    thumbnailCommand->add_flag("--transparent", thumbnail.Transparent,
                               "a transparent background instead of the viewer's pink");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    try {
        if (*infoCommand) return RunInfo(infoFiles, infoJson, infoLimits);
        if (*checkCommand) return RunCheck(checkFiles, checkStrict);
        if (*importCommand) return runImport(import, importOutput);
        if (*exportCommand) return runExport(exportOptions);
        if (*renderCommand) {
            parsePair(renderSize, render.Width, render.Height);
            if (!renderSheet.empty()) parsePair(renderSheet, render.Columns, render.Rows);
            return runRender(renderInput, renderOutput, render);
        }
        if (*thumbnailCommand) {
            MakeThumbnail(thumbnail);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gms: %s\n", e.what());
        return 1;
    }
    return 0;
}
