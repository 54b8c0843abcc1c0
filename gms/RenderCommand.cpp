#include "Commands.h"
#include "GmsLoad.h"
#include "PngFile.h"
#include "Render.h"

#include <memory>

namespace {

struct RenderCommandOptions {
    std::string Input, Output;
    RenderOptions Render;
};

int RunRender(const RenderCommandOptions& options) {
    TGLMultyMesh animation;
    LoadGms(animation, options.Input);
    WritePng(options.Output, RenderAnimation(animation, options.Render));
    return 0;
}

} // namespace

Command SetupRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderCommandOptions>();
    RenderOptions& render = options->Render;
    CLI::App* command = app.add_subcommand(
        "render", "Draw a GMS animation offscreen as the viewer draws it, into a PNG file");
    command->add_option("FILE", options->Input, "a GMS file")->required();
    command->add_option("-o,--output", options->Output, "the PNG file to write")->required();
    CLI::Option* frame =
        command->add_option("--frame", render.Frame, "the frame to draw (default 0)")
            ->check(CLI::NonNegativeNumber);
    AddPairOption(*command, "--size", render.Width, render.Height, "WxH",
                  "picture size WxH (default 800x600)");
    command->add_flag("--smooth", render.Smooth, "smooth shading instead of facets");
    AddPairOption(*command, "--sheet", render.Columns, render.Rows, "COLSxROWS",
                  "a contact sheet of COLSxROWS evenly spaced frames, each with its number")
        ->excludes(frame);
    command->add_flag("--transparent", render.Transparent,
                      "a transparent background instead of the viewer's pink");
    return {command, [options] { return RunRender(*options); }};
}
