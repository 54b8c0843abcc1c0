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

# The rest of the extensions assimp reads, each with the reason it is not claimed on the
# desktop (the viewer and gms still open such a file when named, dropped or imported). A
# test holds this list and the one above to assimp's own, so that a type assimp gains or
# loses is decided here.
set(no_mesh "it holds motion, an animation or a camera, no mesh of its own to show")
set(shared_name "files of other kinds share the name: the viewer would be offered for files it cannot show")
set(not_a_figure "it holds a level, a terrain or an engine's whole scene, not a figure")
set(cad "a building or CAD exchange format, which assimp reads only in part")
set(rare "a format rarely met on a desktop, left to the command line and drops")
set(KORVELDWARF_MODEL_TYPES_LEFT_OUT
    "*.3d|${shared_name}"
    "*.ac3d|${rare}"
    "*.acc|${rare}"
    "*.amf|${rare}"
    "*.ask|${rare}"
    "*.assbin|assimp's own dump of a scene, not a format people exchange"
    "*.bsp|${not_a_figure}"
    "*.bvh|${no_mesh}"
    "*.cob|${rare}"
    "*.csm|${no_mesh}"
    "*.dxf|${cad}"
    "*.enff|${rare}"
    "*.hmp|${not_a_figure}"
    "*.ifc|${cad}"
    "*.ifczip|${cad}"
    "*.iqm|${rare}"
    "*.irr|${not_a_figure}"
    "*.irrmesh|${rare}"
    "*.lxo|${rare}"
    "*.md5anim|${no_mesh}"
    "*.md5camera|${no_mesh}"
    "*.mdc|${rare}"
    "*.mesh|${shared_name}"
    "*.mesh.xml|${rare}"
    "*.mot|${no_mesh}"
    "*.ndo|${rare}"
    "*.nff|${rare}"
    "*.ogex|${rare}"
    "*.pk3|${not_a_figure}"
    "*.pmx|${rare}"
    "*.prj|${shared_name}"
    "*.q3o|${rare}"
    "*.q3s|${not_a_figure}"
    "*.raw|${shared_name}"
    "*.scn|${shared_name}"
    "*.sib|${rare}"
    "*.smd|${rare}"
    "*.step|${cad}"
    "*.stp|${cad}"
    "*.ter|${not_a_figure}"
    "*.uc|${shared_name}"
    "*.vta|${no_mesh}"
    "*.x3d|${rare}"
    "*.x3db|${rare}"
    "*.xgl|${rare}"
    "*.xml|${shared_name}"
    "*.zae|${rare}"
    "*.zgl|${rare}"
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

# KORVELDWARF_LEFT_OUT_ENTRIES: the list above as C++ initializers, for the test.
set(KORVELDWARF_LEFT_OUT_ENTRIES)
foreach(entry IN LISTS KORVELDWARF_MODEL_TYPES_LEFT_OUT)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 pattern)
    list(GET fields 1 reason)
    string(APPEND KORVELDWARF_LEFT_OUT_ENTRIES "    {\"${pattern}\", \"${reason}\"},\n")
endforeach()

# The viewer's open dialog reads the patterns from a generated header, and the test of
# the lists against assimp's both lists.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ModelTypes.h.in
               ${CMAKE_BINARY_DIR}/generated/ModelTypes.h @ONLY)
add_library(korveldwarf_model_types INTERFACE)
target_include_directories(korveldwarf_model_types INTERFACE ${CMAKE_BINARY_DIR}/generated)
