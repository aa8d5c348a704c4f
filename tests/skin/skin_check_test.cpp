/*
 * Checks that SkinProblem returns an empty string for a complete fixture skin, and otherwise a
 * message naming what is wrong: the folder, the definition file, the Normal look or a look's
 * bitmap.
 */
#include "skin/skin_check.h"

#include "support/skin_fixture.h"

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

TEST(SkinProblem, NamesWhatIsMissing)
{
    SkinFixture skin("1=OK,10,10,40,20\n");
    EXPECT_EQ(SkinProblem(skin.Folder(), "skin.ini"), "");
    EXPECT_NE(SkinProblem(skin.Folder() + "nowhere/", "skin.ini").find("skin folder"), std::string::npos);
    EXPECT_NE(SkinProblem(skin.Folder(), "other.ini").find("other.ini does not exist"), std::string::npos);

    WriteText(skin.dir / "nolook.ini", "[SCREEN]\nOver=over.bmp\n");
    EXPECT_NE(SkinProblem(skin.Folder(), "nolook.ini").find("names no Normal look"), std::string::npos);

    // Deleting one look's bitmap from an otherwise good skin must give a message that names both
    // the look and its file.
    std::filesystem::remove(skin.dir / "down.bmp");
    const std::string problem = SkinProblem(skin.Folder(), "skin.ini");
    EXPECT_NE(problem.find("the Down look"), std::string::npos) << problem;
    EXPECT_NE(problem.find("down.bmp"), std::string::npos) << problem;
}

} // namespace
} // namespace halcyrix::test
