// Many files in one command: folders (-r below), outputs named by a pattern, a line per
// failure, the files' order kept, and a summary.

#include "ColouredModels.h"
#include "ModelFiles.h"
#include "RunProgram.h"
#include "TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kTriangle = "New object\nnumverts numfaces\n3 1\nv\n0 0 0\n2 0 0\n0 1 0\nx\nx\n"
                              "1 2 3\nx\nx\n0 0 1\nx\nx\n0 0 1\n0 0 1\n0 0 1\n";
const std::string kBroken = "New object\nnumverts numfaces\n1 0\nv\n1 2 x3\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A tree of models: two at the top, one below, a broken GMS file and a text file no
// command takes.
struct ModelTree {
    TempFolder folder;
    std::string top = (folder.Path() / "models").string();
    ModelTree() {
        folder.Write("models/dance.gms", kTriangle);
        folder.Write("models/sub/broken.gms", kBroken);
        folder.Write("models/notes.txt", "not a model");
        WriteMd2(top + "/lift.md2", 3);
        WriteObj(top + "/sub/tri.obj", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    }
};

TEST(Batch, FoldersBelowGiveAnOutputEachAndALinePerFailure) {
    ModelTree tree;
    const std::string pattern = (tree.folder.Path() / "thumbs/{dir}/{stem}.png").string();
    const ProgramRun run = RunGms({"thumbnail", "-s", "32", "-r", tree.top, "-o", pattern});
    EXPECT_EQ(run.exitCode, 1);
    const fs::path thumbs = tree.folder.Path() / "thumbs" / fs::path(tree.top).relative_path();
    for (const char* made : {"lift.png", "dance.png", "sub/tri.png"})
        EXPECT_TRUE(fs::exists(thumbs / made)) << made;
    EXPECT_FALSE(fs::exists(thumbs / "sub/broken.png"));
    EXPECT_EQ(run.err, "gms: " + tree.top +
                           "/sub/broken.gms:5:5: Invalid numeric input: \"x3\"\n"
                           "gms: 4 files: 3 done, 1 failed\n");
}

// Without -r a folder gives its own files alone; each command takes the kinds it reads.
TEST(Batch, EachCommandTakesItsKindOfFiles) {
    ModelTree tree;
    const std::string out = tree.folder.Path().string();
    ProgramRun run = RunGms({"import", tree.top, "-o", out + "/gms/{stem}.gms"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "gms: 1 files: 1 done, 0 failed\n"); // the MD2; warnings left out
    EXPECT_TRUE(fs::exists(out + "/gms/lift.gms"));

    run = RunGms({"render", tree.top, "-o", out + "/png/{name}.png", "--size", "40x30"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(out + "/png/lift.md2.png"));
    EXPECT_TRUE(fs::exists(out + "/png/dance.gms.png"));

    run = RunGms({"check", "-r", tree.top});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "gms: 2 files: 1 done, 1 failed\n")) << run.err;
}

// Several files checked at once say what each says alone, in the order given.
TEST(Batch, ManyFilesKeepTheirOrder) {
    TempFolder folder;
    std::vector<std::string> files;
    std::string alone;
    for (int i = 0; i < 12; ++i) {
        files.push_back(
            folder.Write("f" + std::to_string(i) + ".gms", i % 3 ? kTriangle : kBroken));
        alone += RunGms({"check", files.back()}).err;
    }
    std::vector<std::string> arguments{"check"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    for (const int cores : {0, 1, 2}) {
        const ProgramRun together = RunGms(arguments, {.cores = cores});
        EXPECT_EQ(together.exitCode, 1);
        EXPECT_EQ(together.err, alone) << cores << " cores";
        EXPECT_EQ(together.out, "");
    }

    arguments[0] = "info";
    arguments.insert(arguments.begin() + 1, "--json");
    const ProgramRun info = RunGms(arguments);
    std::size_t at = 0;
    for (const std::string& file : files) {
        const std::size_t found = info.out.find("\"file\":\"" + file + "\"", at);
        ASSERT_NE(found, std::string::npos) << file << " in order in\n" << info.out;
        at = found;
    }
}

TEST(Batch, MistakesAreRefusedBeforeAnythingIsWritten) {
    ModelTree tree;
    tree.folder.Write("models/sub/lift.gms", kTriangle); // the stem of models/lift.md2
    const std::string out = (tree.folder.Path() / "out").string();
    ProgramRun run = RunGms({"thumbnail", "-s", "32", "-r", tree.top, "-o", out + "/{stem}.png"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "would both be written to " + out +
                                      "/lift.png; name the outputs by more of the input, "
                                      "{name} or {dir}"))
        << run.err;
    EXPECT_FALSE(fs::exists(out));

    const std::vector<std::vector<std::string>> usage = {
        {"render", tree.top, "-o", out + "/{size}.png"},    // no such name
        {"render", "-r", tree.top, "-o", out + "/one.png"}, // -r without a pattern
        {"render", tree.top + "/lift.md2", tree.top + "/dance.gms", "-o", out + "/one.png"},
        {"thumbnail", "-s", "32", tree.top + "/lift.md2"}, // no output at all
    };
    for (const auto& arguments : usage) {
        run = RunGms(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments[1] << " " << run.err;
    }
    EXPECT_FALSE(fs::exists(out));
}

// The environment of the programs a test runs, for as long as it lives.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~Environment() { unsetenv(name_); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
};

// The files of a folder and the folders below, by their paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// An empty path is an input of its own in a batch, as it is alone: it fails, and the files
// beside it are not taken for a batch within the batch.
TEST(Batch, AnEmptyPathFailsAsItFailsAlone) {
    TempFolder folder;
    const std::string good = folder.Write("good.gms", kTriangle);
    const ProgramRun alone = RunGms({"check", ""});
    ASSERT_EQ(alone.exitCode, 1);
    ASSERT_EQ(alone.err, "gms: : File not found\n");
    for (const int cores : {1, 0}) {
        ProgramRun run = RunGms({"check", "", good, ""}, {.cores = cores});
        EXPECT_EQ(run.exitCode, 1) << cores << " cores";
        EXPECT_EQ(run.err, alone.err + alone.err) << cores << " cores";
        const std::string thumbs = (folder.Path() / "thumbs").string();
        run = RunGms({"thumbnail", "-s", "32", "-o", thumbs + "/{name}.png", good, ""},
                     {.cores = cores});
        EXPECT_EQ(run.exitCode, 1) << cores << " cores";
        EXPECT_EQ(run.err, alone.err + "gms: 2 files: 1 done, 1 failed\n") << cores << " cores";
        EXPECT_EQ(FilesBelow(thumbs), std::vector<std::string>{"good.gms.png"});
    }
}

// A model of each kind a command takes, the textured and coloured ones among them, so that
// a worker that draws one after another would show what one file left to the next.
struct ModelsOfEachKind : ModelTree {
    ModelsOfEachKind() {
        folder.Remove("models/sub/broken.gms");
        WriteTexturedCube(top);
        WriteColouredPly(top + "/square.ply", {30, 200, 90, 255});
        WriteBaseColourGltf(top + "/base.gltf", {0.9f, 0.2f, 0.1f, 1.0f});
        WriteObj(top + "/wide.obj", {{0, 0, 0}, {4, 0, 0}, {0, 1, 1}, {4, 1, 1}},
                 {{0, 1, 2}, {1, 3, 2}});
    }
};

// Each output of a batch is the very file that one run of the command for that input
// writes, on one core (one worker for all the inputs) or on every core.
TEST(Batch, EachOutputIsTheOneItsFileGivesAlone) {
    ModelsOfEachKind tree;
    const std::vector<std::vector<std::string>> commands = {
        {"thumbnail", "-s", "48"},
        {"thumbnail", "-s", "48", "--transparent", "--plain"},
        {"render", "--size", "40x30"},
        {"render", "--size", "64x48", "--sheet", "2x1", "--smooth"},
        {"import"},
    };
    for (const std::vector<std::string>& command : commands) {
        const std::string extension = command[0] == "import" ? ".gms" : ".png";
        const fs::path batch = tree.folder.Path() / "batch", alone = tree.folder.Path() / "alone";
        for (const int cores : {1, 0}) {
            fs::remove_all(batch);
            std::vector<std::string> words = command;
            words.insert(words.end(),
                         {"-r", tree.top, "-o", batch.string() + "/{name}" + extension});
            const ProgramRun run = RunGms(words, {.cores = cores});
            ASSERT_EQ(run.exitCode, 0) << command[0] << " " << run.err;
            const std::vector<std::string> made = FilesBelow(batch);
            ASSERT_GE(made.size(), command[0] == "import" ? 6u : 7u) << command[0];
            for (const std::string& output : made) {
                const std::string name = output.substr(0, output.size() - extension.size());
                const std::string input = fs::exists(tree.top + "/" + name)
                                              ? tree.top + "/" + name
                                              : tree.top + "/sub/" + name;
                std::vector<std::string> one = command;
                const std::string out = (alone / output).string();
                one.insert(one.end(), {"-o", out, input});
                fs::create_directories(alone);
                ASSERT_EQ(RunGms(one).exitCode, 0) << input;
                EXPECT_EQ(ReadFile((batch / output).string()), ReadFile(out))
                    << command[0] << " " << command.back() << " of " << input << " on " << cores
                    << " cores";
            }
        }
    }
}

// A worker that crashes on a file, or hangs where its own time limit cannot end it, fails
// that file alone: its line comes in the files' order with the others', what it printed
// before it crashed is kept, and a new worker takes the files after it. On one core one
// worker would take them all.
TEST(Batch, AWorkerThatCrashesOrHangsFailsItsFileAlone) {
    TempFolder folder;
    const std::string models = (folder.Path() / "models").string();
    fs::create_directories(models);
    const std::vector<TVertex> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const char* name : {"a.obj", "c.obj", "d.obj", "e.obj", "f.obj"})
        WriteObj(models + "/" + name, triangle, {{0, 1, 2}});
    folder.Write("models/b.gms", kBroken);
    const Environment crash("KORVELDWARF_TEST_CRASH", "c.obj");
    const Environment hang("KORVELDWARF_TEST_HANG", "e.obj");
    const fs::path thumbs = folder.Path() / "thumbs";
    const ProgramRun run = RunGms(
        {"thumbnail", "-s", "32", models, "-o", thumbs.string() + "/{stem}.png"}, {.cores = 1});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "out of " + models + "/c.obj\n");
    EXPECT_EQ(run.err, "gms: " + models +
                           "/b.gms:5:5: Invalid numeric input: \"x3\"\n"
                           "gms: " +
                           models +
                           "/c.obj: ended by signal 11\n"
                           "gms: " +
                           models +
                           "/e.obj: time limit reached (6 s)\n"
                           "gms: 6 files: 3 done, 3 failed\n");
    EXPECT_EQ(FilesBelow(thumbs), (std::vector<std::string>{"a.png", "d.png", "f.png"}));
    const std::string alone = (folder.Path() / "alone.png").string();
    ASSERT_EQ(RunGms({"thumbnail", "-s", "32", models + "/f.obj", alone}).exitCode, 0);
    EXPECT_EQ(ReadFile((thumbs / "f.png").string()), ReadFile(alone));
}

// The processes of a batch, the program's workers, that work in `folder`.
std::vector<pid_t> WorkersIn(const fs::path& folder) {
    std::vector<pid_t> workers;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string line = ReadFile(entry.path().string() + "/cmdline");
        if (line.find("--batch-worker") != std::string::npos &&
            line.find(folder.string()) != std::string::npos)
            workers.push_back(std::stoi(pid));
    }
    return workers;
}

bool HasTemporary(const fs::path& folder) {
    for (const std::string& file : FilesBelow(folder))
        if (file.find("-tmp-") != std::string::npos) return true;
    return false;
}

// A batch ended by a signal, to the program alone, takes its workers with it, and they take
// the temporaries of the videos they were writing, which would have taken them hours.
TEST(Batch, ABatchEndedByASignalLeavesNoWorkerNorTemporary) {
    TempFolder folder;
    const std::string models = (folder.Path() / "models").string();
    fs::create_directories(models);
    for (const char* name : {"a.md2", "b.md2", "c.md2"})
        WriteMd2(models + "/" + name, 3);
    const fs::path videos = folder.Path() / "videos";
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t gms = StartGms({"render", models, "-o", videos.string() + "/{stem}.mp4",
                                    "--size", "64x48", "--loops", "100000"});
        const auto start = std::chrono::steady_clock::now();
        const auto waited = [&start] { return std::chrono::steady_clock::now() - start; };
        while (!(fs::exists(videos) && HasTemporary(videos)) && waited() < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(HasTemporary(videos));
        ASSERT_FALSE(WorkersIn(folder.Path()).empty());
        kill(gms, signal);
        EXPECT_EQ(FinishGms(gms), -1) << signal;
        while (!WorkersIn(folder.Path()).empty() && waited() < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(WorkersIn(folder.Path()).empty()) << signal;
        EXPECT_EQ(FilesBelow(videos), std::vector<std::string>()) << signal;
    }
}

TEST(Batch, ProgressBarOnATerminal) {
    ModelTree tree;
    const ProgramRun run = RunGmsOnTerminal(
        {"check", tree.top + "/dance.gms", tree.top + "/dance.gms", "-r", tree.top});
    EXPECT_TRUE(Contains(run.out, "] 4/4 files")) << run.out;
}

} // namespace
