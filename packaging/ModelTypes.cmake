# The model files the viewer opens besides GMS (imported through assimp), in one list
# for the desktop entry, the thumbnailer, the MIME package and the open dialog.
# Each entry is "MIME type|file pattern[|description]": types the shared MIME database
# already knows keep its names and have no description; the others are ours, defined
# in our MIME package with the description given.
set(KORVELDWARF_MODEL_TYPES
    "model/gltf-binary|*.glb"
    "model/gltf+json|*.gltf"
    "model/obj|*.obj"
    "model/stl|*.stl"
    "model/3mf|*.3mf"
    "application/x-blender|*.blend"
    "image/x-3ds|*.3ds"
    "image/x-lwo|*.lwo"
    "image/x-lws|*.lws"
    "model/vnd.collada+xml|*.dae|COLLADA model"
    "model/x-fbx|*.fbx|FBX model"
    "model/x-ply|*.ply|PLY model"
    "model/x-md2|*.md2|Quake II model"
    "model/x-md3|*.md3|Quake III model"
    "model/x-mdl|*.mdl|Quake model"
    "model/x-md5mesh|*.md5mesh|Doom 3 model"
    "model/x-b3d|*.b3d|Blitz3D model"
    "model/x-ms3d|*.ms3d|MilkShape 3D model"
    "model/x-off|*.off|OFF model"
    "model/x-directx|*.x|DirectX model"
    "model/x-ac3d|*.ac|AC3D model"
    "model/x-ase|*.ase|3D Studio ASCII scene"
)

# KORVELDWARF_MIME_TYPES: "model/x-gms;model/gltf-binary;...;" for MimeType= lines.
# KORVELDWARF_MODEL_PATTERNS: "*.glb *.gltf ..." for the open dialog.
# KORVELDWARF_OWN_MIME_TYPES: the <mime-type> elements of our own types.
set(KORVELDWARF_MIME_TYPES "model/x-gms;")
set(KORVELDWARF_MODEL_PATTERNS)
set(KORVELDWARF_OWN_MIME_TYPES)
foreach(entry IN LISTS KORVELDWARF_MODEL_TYPES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 type)
    list(GET fields 1 pattern)
    string(APPEND KORVELDWARF_MIME_TYPES "${type};")
    list(APPEND KORVELDWARF_MODEL_PATTERNS "${pattern}")
    list(LENGTH fields count)
    if(count GREATER 2)
        list(GET fields 2 description)
        string(APPEND KORVELDWARF_OWN_MIME_TYPES
            "  <mime-type type=\"${type}\">\n"
            "    <comment>${description}</comment>\n"
            "    <glob pattern=\"${pattern}\"/>\n"
            "  </mime-type>\n")
    endif()
endforeach()
list(JOIN KORVELDWARF_MODEL_PATTERNS " " KORVELDWARF_MODEL_PATTERNS)

# The viewer's open dialog reads the patterns from a generated header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ModelTypes.h.in
               ${CMAKE_BINARY_DIR}/generated/ModelTypes.h @ONLY)
add_library(korveldwarf_model_types INTERFACE)
target_include_directories(korveldwarf_model_types INTERFACE ${CMAKE_BINARY_DIR}/generated)
