/*
 * Tests the skin definition parser. ParseControlLine turns one control line (a name, then
 * comma-separated integers) into a ControlLine or nothing. ParseSkinDefinition and
 * ReadSkinDefinition read the screen section's look files and start point, plus the valid control
 * lines in file order. Table rows give each line's expected validity and all twelve numeric
 * fields, so a single loop checks every scanning rule.
 */
#include "skin/skin_definition.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

// One table row: the raw text, whether it must parse, and the fields expected when it does. Rows
// that must fail leave expected default-built.
struct LineCase {
    const char* text;
    bool valid;
    ControlLine expected;
};

TEST(ParseControlLine, FollowsTheScanRules)
{
    // The rows set out the rules. The name is everything before the first comma, spaces kept.
    // Numbers may carry leading spaces or a plus sign. Width and height must be positive. A gap, a
    // non-number among the first four, or a value too big for int rejects the line, while a
    // non-number later ends the scan with what was read. Far is rejected because 2147483600 + 100
    // would pass the int limit of 2147483647. Edge shows coordinates of a million are still
    // accepted.
    const LineCase cases[] = {
        {"OK,10,20,30,40", true, {"OK", 10, 20, 30, 40}},
        {"Btn 1,1, 2,+3, 4", true, {"Btn 1", 1, 2, 3, 4}},
        {" spaced name ,0,0,5,5", true, {" spaced name ", 0, 0, 5, 5}},
        {"Light,0,0,100,100,50,50,40,20,10,90,90,90", true,
         {"Light", 0, 0, 100, 100, 50, 50, 40, 20, 10, 90, 90, 90}},
        {"Ring,0,0,10,10,5,5,4", true, {"Ring", 0, 0, 10, 10, 5, 5, 4, -1}},
        {"Stop,1,2,3,4,x,9", true, {"Stop", 1, 2, 3, 4}},  // scanning stops at x
        {",1,2,3,4", false, {}},
        {"NoNumbers", false, {}},
        {"Short,1,2,3", false, {}},
        {"Flat,1,2,3,0", false, {}},
        {"Negative,1,2,-3,4", false, {}},
        {"Gap,1,2,,4", false, {}},
        {"Huge,1,2,99999999999,4", false, {}},
        // Positions no skin uses, at which sums and distances would overflow.
        {"Far,2147483600,2,100,4", false, {}},
        {"Low,-2147483648,2,3,4", false, {}},
        {"Wide,1,2,2147483647,4", false, {}},
        {"Ring,0,0,10,10,5,5,2000000000,1", false, {}},
        {"Edge,1048576,-1048576,1048576,4", true, {"Edge", 1048576, -1048576, 1048576, 4}},
    };
    for (const LineCase& c : cases) {
        const auto line = ParseControlLine(c.text);
        // ASSERT rather than EXPECT, so a row with the wrong validity stops the test before it
        // reads fields of an absent value.
        ASSERT_EQ(line.has_value(), c.valid) << c.text;
        if (!line)
            continue;
        const ControlLine& e = c.expected;
        EXPECT_EQ(line->Name, e.Name) << c.text;
        // Comparing all twelve numbers as two arrays shows every mismatched field of a row in one
        // failure message.
        EXPECT_EQ((std::array{line->X, line->Y, line->W, line->H, line->Cx, line->Cy, line->Outer, line->Inner,
                              line->Sx, line->Sy, line->Ex, line->Ey}),
                  (std::array{e.X, e.Y, e.W, e.H, e.Cx, e.Cy, e.Outer, e.Inner, e.Sx, e.Sy, e.Ex, e.Ey}))
            << c.text;
    }
}

TEST(ParseControlLine, NamesLongerThan259CharactersAreRejected)
{
    // 259 characters is the longest accepted name. The last call has no comma or numbers at all.
    EXPECT_TRUE(ParseControlLine(std::string(259, 'n') + ",1,1,1,1").has_value());
    EXPECT_FALSE(ParseControlLine(std::string(260, 'n') + ",1,1,1,1").has_value());
    EXPECT_FALSE(ParseControlLine(std::string(100000, 'n')).has_value());
}

TEST(ParseSkinDefinition, ReadsScreenAndControlsInFileOrder)
{
    // Section and key names match regardless of case. Values are trimmed of spaces. The keys of
    // control lines (b, a, c) do not order them. The zero-width "bad" line is dropped.
    const auto d = ParseSkinDefinition(
        "[screen]\nnormal = n.bmp\nOver=o.bmp\nMask=m.bmp\nStartPosi=12,34\n"
        "[ButtonPos]\nb=OK,1,1,5,5\na=ok,2,2,5,5\nc=OK,3,3,5,5\nbad=X,1,1,0,1\n");
    EXPECT_EQ(d.Normal, "n.bmp");
    EXPECT_EQ(d.Over, "o.bmp");
    EXPECT_EQ(d.Down, "");
    EXPECT_EQ(d.StartPoint, (SkinPoint{12, 34}));
    // Three of the four control lines survive; only the zero-width one is gone.
    ASSERT_EQ(d.Controls.size(), 3u);
    EXPECT_EQ(d.Controls[0].Name, "OK");
    EXPECT_EQ(d.Controls[1].Name, "ok");
    EXPECT_EQ(d.Controls[2].X, 3) << "duplicate names are both kept, in order";
}

TEST(ParseSkinDefinition, AStartPointOutOfRangeIsNone)
{
    // Each start point here is too large for int, outside the accepted range, or not a number, and
    // each gives the {-1, -1} no-point value.
    for (const char* start : {"99999999999,1", "1,-99999999999", "2000000,5", "x,1"}) {
        const SkinDefinition d = ParseSkinDefinition(std::string("[SCREEN]\nStartPosi=") + start + "\n");
        EXPECT_EQ(d.StartPoint, (SkinPoint{-1, -1})) << start;
    }
    // Spaces around either coordinate and a negative coordinate are both allowed.
    EXPECT_EQ(ParseSkinDefinition("[SCREEN]\nStartPosi= 12, -3\n").StartPoint, (SkinPoint{12, -3}));
}

TEST(ParseSkinDefinition, MissingOrBrokenPartsAreAbsent)
{
    // Reading a file that does not exist gives an empty definition rather than an error.
    const auto empty = ReadSkinDefinition("/nonexistent/skin.ini");
    EXPECT_TRUE(empty.Controls.empty());
    EXPECT_EQ(empty.StartPoint, (SkinPoint{-1, -1}));
    // A one-coordinate start point, a control line with an empty key and value, and a line without
    // "=" are all dropped.
    const auto bad = ParseSkinDefinition("[SCREEN]\nStartPosi=12\n[BUTTONPOS]\n=\nx\n");
    EXPECT_EQ(bad.StartPoint, (SkinPoint{-1, -1}));
    EXPECT_TRUE(bad.Controls.empty());
}

} // namespace
} // namespace halcyrix
