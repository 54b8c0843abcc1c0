// What a file's name tells, for every caller that judges a file by its name.

#include "FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, ExtensionOfTheLastPartInLowerCase) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // A dot counts only in the last part of the path, so "a.b/noext" has no extension, and a dot
    // that opens the name starts none either, as in ".profile". A dot at the very end gives "."
    // alone. In "x.ÄB" the B turns small while the bytes of Ä stay.
    const Case cases[] = {
        {"model.glb", ".glb"},     {"MODEL.GLB", ".glb"}, {"dir/Walk.Gms", ".gms"},
        {"archive.tar.gz", ".gz"}, {"a.b/noext", ""},     {"noext", ""},
        {".profile", ""},          {"dir/.hidden", ""},   {"..", ""},
        {"trailing.", "."},        {"x.ÄB", ".Äb"},       {"/abs/path/to.MD5ANIM", ".md5anim"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
}

TEST(FileNames, NameEndsWithInAnyCaseWithSomethingBefore) {
    struct Case {
        const char* path;
        const char* ending;
        bool ends;
    };
    // The ending must close the path and leave something before it: "a.obj" passes, ".mesh.xml" is
    // nothing but its ending, and in "dir.obj/model" the match sits in a folder's name.
    const Case cases[] = {
        {"ogre.MESH.XML", ".mesh.xml", true},
        {"dir/ogre.mesh.xml", ".xml", true},
        {".mesh.xml", ".mesh.xml", false},
        {"dir.obj/model", ".obj", false},
        {"a.obj", ".obj", true},
        {"a.objx", ".obj", false},
        {"video.MP4", ".mp4", true},
        {"", ".mp4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameEndsWith(c.path, c.ending), c.ends) << c.path << " " << c.ending;
}

TEST(FileNames, LowerCaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(LowerCase("ABC xyz 09 _.-"), "abc xyz 09 _.-");
    EXPECT_EQ(LowerCase("ÄÖ"), "ÄÖ"); // bytes of other scripts stay as they are
}

} // namespace
