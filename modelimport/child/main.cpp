// korveldwarf-import: the model import through assimp, in a process of its own. The
// program that starts it (ImportChild) reads its answer from standard output:
//
//   korveldwarf-import import SECONDS BYTES REACH IMPORT-ARGUMENTS...
//   korveldwarf-import describe SECONDS BYTES REACH FILE
//
// REACH is the files besides the models it may read (ReachWord: folder, anywhere, model).

#include "AssimpImport.h"
#include "ImportArguments.h"
#include "ImportChannel.h"
#include "Sandbox.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

// In the sanitized build, a crash is to end the child by its signal, as it does in the
// plain one, for the parent to name, not to be caught and reported by AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define KORVELDWARF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVELDWARF_ASAN 1
#endif
#endif
#ifdef KORVELDWARF_ASAN
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}
#endif

namespace {

// assimp turns a failed allocation into an error text; this flag tells us it was memory.
bool gOutOfMemory = false;

void OnOutOfMemory() {
    gOutOfMemory = true;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    return std::to_string(bytes >> 20) + " MiB";
}

template <class Number> Number Parse(const char* text) {
    Number value{};
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end) throw std::invalid_argument(text);
    return value;
}

// The models the command reads.
std::vector<std::string> ModelsOf(const std::string& command,
                                  const std::vector<std::string>& arguments) {
    if (command == "describe") return arguments;
    return ImportOptionsFrom(arguments).Models;
}

void Run(const std::string& command, const std::vector<std::string>& arguments,
         ReferenceReach reach) {
    if (command == "import") {
        ImportOptions options = ImportOptionsFrom(arguments);
        options.Limits.Reach = reach;
        // The frames go as they are made, the progress between them.
        FrameSender toParent(STDOUT_FILENO);
        ImportModelsInProcess(
            options, [&](std::size_t done, std::size_t total) { toParent.Progress(done, total); },
            toParent);
        toParent.End();
    } else if (command == "describe" && arguments.size() == 1) {
        SendDescription(STDOUT_FILENO, DescribeModelInProcess(arguments.front(), reach));
    } else {
        throw std::invalid_argument("unknown command " + command);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "korveldwarf-import: run by korveldwarf and gms, not by hand\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> arguments(argv + 5, argv + argc);
    std::uint64_t bytes = 0;
    std::string file;
    try {
        bytes = Parse<std::uint64_t>(argv[3]);
        const ReferenceReach reach = ReachFromWord(argv[4]);
        const std::vector<std::string> models = ModelsOf(command, arguments);
        file = models.empty() ? "" : models.front(); // for an error of no name of its own
        LimitProcess(Parse<double>(argv[2]), bytes);
        std::set_new_handler(OnOutOfMemory);
        const ReadableRoots readable = ReadableRootsOf(models, reach);
        EnterSandbox(readable.Folders, readable.Files);
        Run(command, arguments, reach);
    } catch (const std::exception& e) {
        const bool memory = gOutOfMemory || dynamic_cast<const std::bad_alloc*>(&e);
        SendError(STDOUT_FILENO,
                  memory ? file + ": out of memory (the import may take " + SizeText(bytes) + ")"
                         : std::string(e.what()));
        return 1;
    }
    return 0;
}
