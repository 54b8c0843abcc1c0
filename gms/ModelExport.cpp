#include "ModelExport.h"

#include "Errors.h"
#include "ExportFiles.h"
#include "Facing.h"
#include "FileNames.h"
#include "InputFile.h"
#include "Mesh.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first of assimp's formats for the extension: its list puts glTF 2 before glTF 1.
std::string FormatFor(const Assimp::Exporter& exporter, const std::string& path) {
    std::string ext = ExtensionOf(path);
    if (!ext.empty()) ext.erase(0, 1); // assimp names them without the dot
    for (std::size_t i = 0; i < exporter.GetExportFormatCount(); ++i) {
        const aiExportFormatDesc* format = exporter.GetExportFormatDescription(i);
        if (ext == format->fileExtension) return format->id;
    }
    throw std::runtime_error(path + ": no exporter writes ." + ext +
                             " files; known: " + ExportExtensions());
}

// The import's turn undone: our front (+Y) and up (+Z) back to assimp's +Z and +Y.
aiVector3D AssimpAxes(const TVertex& v) {
    const TVertex a = TurnFromOurs(v, kAssimpFacing);
    return {a.x, a.y, a.z};
}

// A scene of one mesh: the frame, its first `vertexCount` vertices (the faces use no
// others), in a node below the root (the 3MF exporter writes only the root's children).
// aiScene's destructor frees what it holds.
std::unique_ptr<aiScene> SceneOf(const TGLMesh& frame, unsigned vertexCount) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("frame");
    auto* node = new aiNode("mesh");
    scene->mRootNode->addChildren(1, &node);
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{0};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
    // assimp's own name for a material of nothing, so an import of the file names none.
    const aiString materialName(AI_DEFAULT_MATERIAL_NAME);
    scene->mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);

    auto* mesh = new aiMesh;
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh* [1] { mesh };
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = vertexCount;
    mesh->mVertices = new aiVector3D[vertexCount];
    mesh->mNormals = new aiVector3D[vertexCount];
    for (unsigned i = 0; i < vertexCount; ++i) {
        mesh->mVertices[i] = AssimpAxes(frame.Vertices[i]);
        mesh->mNormals[i] = AssimpAxes(frame.VertexNormals[i]);
    }
    const auto faceCount = static_cast<unsigned>(std::max(frame.FaceCount, 0));
    mesh->mNumFaces = faceCount;
    mesh->mFaces = new aiFace[faceCount];
    for (unsigned i = 0; i < faceCount; ++i) {
        const TFace& f = frame.Faces[i];
        mesh->mFaces[i].mNumIndices = 3;
        mesh->mFaces[i].mIndices = new unsigned[3]{
            static_cast<unsigned>(f.a), static_cast<unsigned>(f.b), static_cast<unsigned>(f.c)};
    }
    return scene;
}

// What the 3MF exporter writes, in its order: a reader starts from _rels/.rels, which names
// the model part.
constexpr const char* kArchiveParts[] = {"[Content_Types].xml", "3D/3DModel.model", "_rels/.rels"};

// Why the 3MF exporter's writes fell short, which it does not say: the file system is asked
// for room past the archive's end, and its refusal (a full disk, a quota, the limit on file
// size) is the reason. 0 when it gives the room. The archive is thrown away after this.
int ShortfallReason(const std::string& written) {
    constexpr off_t kProbe = 1 << 20;
    const int fd = open(written.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    const int error = posix_fallocate(fd, info.st_size, kProbe);
    close(fd);
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO ? error : 0;
}

// assimp's 3MF exporter does not look at what its writes return, and its zip writer
// leaves out a part it could not write and goes on with the next. The archive is whole
// when it ends in the end record (it writes no comment), its central directory ends where
// that record begins, and the directory lists every part. A device or a pipe written
// straight cannot be read back.
void RequireWholeArchive(const std::string& written, const std::string& path) {
    if (!std::filesystem::is_regular_file(written)) return;
    constexpr std::streamoff kEndRecord = 22;
    std::ifstream in(written, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    unsigned char end[kEndRecord] = {};
    bool whole = size >= kEndRecord && in.seekg(size - kEndRecord) &&
                 in.read(reinterpret_cast<char*>(end), kEndRecord);
    const auto word = [&end](int at) {
        return std::streamoff{end[at]} | std::streamoff{end[at + 1]} << 8 |
               std::streamoff{end[at + 2]} << 16 | std::streamoff{end[at + 3]} << 24;
    };
    const std::streamoff directory = word(16), directorySize = word(12);
    whole = whole && word(0) == 0x06054b50 && directory + directorySize == size - kEndRecord;
    std::string listed(whole ? static_cast<std::size_t>(directorySize) : 0, '\0');
    whole = whole && in.seekg(directory) && in.read(listed.data(), directorySize);
    for (const char* part : kArchiveParts)
        whole = whole && listed.find(part) != std::string::npos;
    if (whole) return;
    if (const int reason = ShortfallReason(written))
        throw EInOutError("Cannot write " + path + ": " + std::strerror(reason));
    throw std::runtime_error(path + ": the 3MF exporter could not write the archive whole");
}

// OUT.EXT becomes OUT_0007.EXT: numbered from 0 like --frame, wide enough for every frame.
std::string NumberedPath(const std::string& output, int frame, int frameCount) {
    const std::filesystem::path path(output);
    std::string number = std::to_string(frame);
    const std::size_t width = std::max<std::size_t>(4, std::to_string(frameCount - 1).size());
    number.insert(0, width - number.size(), '0');
    return (path.parent_path() / (path.stem().string() + "_" + number + path.extension().string()))
        .string();
}

} // namespace

std::string ExportNameProblem(const std::string& path) {
    if (ExtensionOf(path).empty())
        return path + " has no extension, which picks the format: one of " + ExportExtensions();
    try {
        FormatFor(Assimp::Exporter(), path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string ExportExtensions() {
    Assimp::Exporter exporter;
    std::vector<std::string> seen;
    std::string list;
    for (std::size_t i = 0; i < exporter.GetExportFormatCount(); ++i) {
        const std::string ext = exporter.GetExportFormatDescription(i)->fileExtension;
        if (std::find(seen.begin(), seen.end(), ext) != seen.end()) continue;
        seen.push_back(ext);
        list += (list.empty() ? "" : " ") + ext;
    }
    return list;
}

std::vector<std::string> ExportFrames(const ExportOptions& options) {
    Assimp::Exporter exporter;
    const std::string format = FormatFor(exporter, options.Output);

    TGLMultyMesh animation;
    GmsLoadReport report;
    LoadGmsInput(animation, options.Input, &report);
    const int count = animation.FrameCount();
    if (!options.All && (options.Frame < 0 || options.Frame >= count))
        throw std::runtime_error(options.Input + ": no frame " + std::to_string(options.Frame) +
                                 "; the file holds frames 0 to " + std::to_string(count - 1));

    // Every frame's files are put in place together, once all are written.
    auto* files = new ExportFiles;
    exporter.SetIOHandler(files); // the exporter owns it from here
    std::vector<std::string> written;
    const int first = options.All ? 0 : options.Frame;
    const int last = options.All ? count - 1 : options.Frame;
    for (int f = first; f <= last; ++f) {
        const std::string path =
            options.All ? NumberedPath(options.Output, f, count) : options.Output;
        // A frame that claims more vertices than the file gives it is exported as the file
        // gives it: the rest are zeros no face uses, and may be billions.
        const TGLMesh& frame = *(*animation.Meshes)[static_cast<std::size_t>(f)];
        const std::int64_t supplied =
            report.Blocks[static_cast<std::size_t>(f)].RecordsRead[kGmsVertices];
        if (supplied < frame.VertexCount)
            std::fprintf(stderr,
                         "gms: warning: %s: frame %d claims %d vertices, the file holds %lld; "
                         "exporting those\n",
                         options.Input.c_str(), f, frame.VertexCount,
                         static_cast<long long>(supplied));
        const auto vertexCount =
            static_cast<unsigned>(std::clamp<std::int64_t>(supplied, 0, frame.HeldVertices));
        const std::unique_ptr<aiScene> scene = SceneOf(frame, vertexCount);
        // The 3MF exporter writes its archive by name, not through the files' IOSystem.
        const bool byName = format == "3mf";
        const std::string target = byName ? files->ByName(path) : path;
        if (exporter.Export(scene.get(), format, target) != AI_SUCCESS) {
            if (!files->Failure().empty()) throw std::runtime_error(files->Failure());
            const std::string reason = exporter.GetErrorString();
            throw std::runtime_error(
                path + ": " + (reason.empty() ? "the exporter failed and gave no reason" : reason));
        }
        if (byName) RequireWholeArchive(target, path);
        written.push_back(path);
    }
    files->Commit();
    return written;
}
