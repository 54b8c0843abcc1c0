// Qt sets the C library's locale from the user's environment; a German user's decimal
// comma must not change how a GMS file reads.

#include "Errors.h"
#include "MeshTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The test build compiles the locale into its own folder.
        setenv("LOCPATH", KORVELDWARF_TEST_LOCALES, 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        // The locale really is in force: the C library now reads "1.5" as 1.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(GermanLocale, RealsStillTakeTheFullStop) {
    TGLMultyMesh mesh;
    LoadText(mesh, "New object\nnumverts numfaces\n1 0\n\n1.5 -2.25 1e2\n\n\n\n\n\n\n0.5 0 0\n");
    ASSERT_EQ(mesh.FrameCount(), 1);
    const TVertex v = Frame(mesh, 0).Vertices[0];
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.25f);
    EXPECT_EQ(v.z, 100.0f);
    EXPECT_EQ(Frame(mesh, 0).VertexNormals[0].x, 0.5f);
}

TEST_F(GermanLocale, TheDecimalCommaStaysInvalid) {
    TGLMultyMesh mesh;
    EXPECT_THROW(LoadText(mesh, "New object\nnumverts numfaces\n1 0\n\n1,5 0 0\n"), EInOutError);
}

} // namespace
