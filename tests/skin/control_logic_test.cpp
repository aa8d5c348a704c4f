/*
 * Exercises the pure control logic: hit testing of rectangular, ring and arc zones, the
 * screen-angle helpers, the per-zone hover, press, hold and click states that UpdateControl
 * drives, the choice of look, and the value mapping of spin boxes, sliders and level bars. Each
 * test builds a TSkinButton or HotZone from a ControlLine made by Line, sets kind and range fields
 * directly, then calls the functions that derive zones, thumb places, captions or fill rectangles.
 * The fixtures call SizeThumb before PlaceThumb, and BuildSpinZones before the spin zones are
 * read.
 */
#include "skin/control_state.h"
#include "skin/hot_zone.h"
#include "skin/value_controls.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

// Builds a control line with the fixed first field "c"; x and y are the top-left and w and h the
// size, so Line(10, 20, 30, 40) spans x 10 to 40 and y 20 to 60.
ControlLine Line(int x, int y, int w, int h) { return {"c", x, y, w, h}; }

// The zone's right and bottom edges count as inside: 10 + 30 = 40 and 20 + 40 = 60 are hits, one
// column further is not.
TEST(HitZone, RectangleIncludesRightAndBottomEdges)
{
    const HotZone z = MakeMainZone(Line(10, 20, 30, 40));
    EXPECT_TRUE(HitZone(z, 10, 20));
    EXPECT_TRUE(HitZone(z, 40, 60));
    EXPECT_FALSE(HitZone(z, 41, 60));
    EXPECT_FALSE(HitZone(z, 9, 20));
}

// A ring centred at (100, 100) with radii 20 to 40, whose mid radius is their mean, 30. Both radii
// are inclusive, and the distance is truncated before the test, so (128, 128), 39.6 away, counts
// as 39.
TEST(HitZone, RingCountsTruncatedDistance)
{
    ControlLine l = Line(0, 0, 200, 200);
    l.Cx = 100, l.Cy = 100, l.Outer = 40, l.Inner = 20;
    const HotZone z = MakeMainZone(l);
    ASSERT_TRUE(z.Round);
    EXPECT_EQ(z.MidRadius, 30);
    for (const auto& [d, hit] : std::vector<std::pair<int, bool>>{{19, false}, {20, true}, {40, true}, {41, false}})
        EXPECT_EQ(HitZone(z, 100 + d, 100), hit) << d;
    EXPECT_TRUE(HitZone(z, 100 + 28, 100 + 28)) << "distance 39.6 truncates to 39";
}

// An Inner that is not below Outer leaves Round false, so the ring is not used.
TEST(HitZone, RingWithInnerNotBelowOuterIsARectangle)
{
    ControlLine l = Line(0, 0, 100, 100);
    l.Cx = 50, l.Cy = 50, l.Outer = 20, l.Inner = 20;
    EXPECT_FALSE(MakeMainZone(l).Round);
}

TEST(HitZone, ArcRunsClockwiseFromItsStart)
{
    // Start at the bottom (90 degrees on screen), end at the right (0): the
    // arc covers the left and top half clockwise, 270 degrees.
    ControlLine l = Line(0, 0, 200, 200);
    l.Cx = 100, l.Cy = 100, l.Outer = 50, l.Inner = 30;
    // The start (100, 190) lies at direction 90 and the end (190, 100) at direction 0; running
    // clockwise from 90 round to 360 gives the 270 degree sweep.
    l.Sx = 100, l.Sy = 190, l.Ex = 190, l.Ey = 100;
    const HotZone z = MakeMainZone(l);
    ASSERT_TRUE(z.Arc);
    EXPECT_DOUBLE_EQ(z.StartAngle, 90);
    EXPECT_DOUBLE_EQ(z.Sweep, 270);
    EXPECT_TRUE(HitZone(z, 60, 100));    // left, 90 degrees into the arc
    EXPECT_TRUE(HitZone(z, 100, 60));    // top
    // (128, 128) is 39 away, inside the 30 to 50 ring, but its direction of 45 degrees lies before
    // the start of the sweep.
    EXPECT_FALSE(HitZone(z, 128, 128));  // bottom right, outside the sweep
    const SkinRect thumb{120, 120, 140, 140};
    EXPECT_TRUE(HitZone(z, 128, 128, &thumb)) << "a slider's thumb is always hit";
}

// Angles are measured with y growing downwards, so (0, 1) points at 90; the zero vector gives 0.
// AngleBetween runs clockwise around its first point from the second to the third: from 0 to 270
// is 270, the other way 90.
TEST(Angles, DirectionAndClockwiseAngle)
{
    EXPECT_DOUBLE_EQ(Direction(0, 0), 0);
    EXPECT_DOUBLE_EQ(Direction(0, 1), 90);
    EXPECT_DOUBLE_EQ(Direction(-1, 0), 180);
    EXPECT_DOUBLE_EQ(Direction(0, -1), 270);
    EXPECT_DOUBLE_EQ(AngleBetween({0, 0}, {1, 0}, {0, -1}), 270);
    EXPECT_DOUBLE_EQ(AngleBetween({0, 0}, {0, -1}, {1, 0}), 90);
}

class ZoneStateTest : public testing::Test {
protected:
    ZoneStateTest() : c(Line(10, 10, 20, 20)) {}
    // The last field stands for the window being in the foreground; every call here passes true.
    void At(int x, int y, bool down) { UpdateControl(c, {x, y, down, true}); }
    TSkinButton c;
};

TEST_F(ZoneStateTest, PressOutBackInReleaseClicks)
{
    At(15, 15, false);
    EXPECT_TRUE(c.MainZone.Hover);
    At(15, 15, true);
    EXPECT_TRUE(c.MainZone.Pressed && c.MainZone.Held);
    // Leaving with the button down clears Pressed but keeps Held, so coming back restores Pressed
    // and the release inside still clicks.
    At(50, 50, true);  // out with the button down
    EXPECT_FALSE(c.MainZone.Pressed);
    EXPECT_TRUE(c.MainZone.Held);
    At(15, 15, true);  // back in
    EXPECT_TRUE(c.MainZone.Pressed);
    At(15, 15, false);
    EXPECT_TRUE(c.MainZone.Clicked);
}

// A release outside ends Held without a click, even though the press began inside.
TEST_F(ZoneStateTest, ReleaseOutsideClicksNothing)
{
    At(15, 15, true);
    At(50, 50, true);
    At(50, 50, false);
    EXPECT_FALSE(c.MainZone.Held);
    EXPECT_FALSE(c.MainZone.Clicked);
}

TEST_F(ZoneStateTest, InvisibleOrBackgroundControlsAreNotInside)
{
    c.Visible = false;
    At(15, 15, false);
    EXPECT_FALSE(c.MainZone.Hover);
    c.Visible = true;
    UpdateControl(c, {15, 15, false, false});
    EXPECT_FALSE(c.MainZone.Hover) << "not the foreground window";
}

TEST_F(ZoneStateTest, LookChoice)
{
    EXPECT_EQ(LookOf(c, c.MainZone), Look::Normal);
    At(15, 15, false);
    EXPECT_EQ(LookOf(c, c.MainZone), Look::Over);
    At(15, 15, true);
    EXPECT_EQ(LookOf(c, c.MainZone), Look::Down);
    c.Enabled = false;
    EXPECT_EQ(LookOf(c, c.MainZone), Look::Disable) << "never hover or pressed when disabled";
    c.Checked = true;
    EXPECT_EQ(LookOf(c, c.MainZone), Look::Down) << "checked wins even when disabled";
}

// A 60 by 21 box: the text takes x 0 to 44, the arrows take x 45 to 60, the up arrow rows 0 to 11
// and the down arrow rows 12 to 21.
TEST(SpinBox, ZonesAndLimits)
{
    TSkinButton c(Line(0, 0, 60, 21));
    c.Kind = ckSpin;
    c.SpinMin = 1;
    c.SpinMax = 10;
    BuildSpinZones(c);
    EXPECT_EQ(c.SpinTextZone.Bounds, (SkinRect{0, 0, 44, 21}));
    EXPECT_EQ(c.SpinUpZone.Bounds, (SkinRect{45, 0, 60, 11}));
    EXPECT_EQ(c.SpinDownZone.Bounds, (SkinRect{45, 12, 60, 21}));

    // With ShowNumber off the caption is the given text; with it on the caption follows the value,
    // as 9 stepped up to 10.
    c.ShowNumber = false;
    StoreSpinValue(c, 10, QStringLiteral("10000"));
    c.SpinUpZone.Clicked = true;
    EXPECT_FALSE(FireSpin(c)) << "at the limit nothing happens";
    EXPECT_EQ(c.SpinValue, 10);
    EXPECT_EQ(c.Caption, "10000") << "and the page's text stays";
    c.ShowNumber = true;
    StoreSpinValue(c, 9, {});
    c.SpinUpZone.Clicked = true;
    EXPECT_TRUE(FireSpin(c));
    EXPECT_EQ(c.Caption, "10");
    StoreSpinValue(c, 99, {});
    EXPECT_EQ(c.SpinValue, 10) << "values are clamped";
}

class StraightSlider : public testing::Test {
protected:
    // The track runs from x 100 to 200 with a 10 by 20 thumb.
    StraightSlider() : c(Line(100, 0, 100, 20))
    {
        c.Kind = ckSlider;
        SizeThumb(c, 10, 20);
    }
    void Range(int min, int max, int value, bool reversed = false)
    {
        c.SliderMin = min, c.SliderMax = max, c.SliderValue = value, c.SliderReversed = reversed;
        PlaceThumb(c);
    }
    TSkinButton c;
};

TEST_F(StraightSlider, ThumbAndValueFollowEachOther)
{
    // Value 0 is the middle of -5 to 5, so the thumb's centre sits at 150, the track's middle, and
    // its left edge at 145.
    Range(-5, 5, 0);
    EXPECT_EQ(c.ThumbZone.Bounds.Left, 145);
    EXPECT_EQ(ValueAtPoint(c, 150, 10), 0) << "trunc(50 * 11 / 100) = 5 steps from -5";
    EXPECT_EQ(ValueAtPoint(c, 200, 10), 5) << "the right edge clamps to the maximum";
    EXPECT_EQ(ValueAtPoint(c, 0, 10), -5) << "x clamps into the track";
}

TEST_F(StraightSlider, ReversedPutsTheMaximumAtTheStart)
{
    Range(0, 10, 10, true);
    // Reversed, the maximum lies at the track's left edge and x 100 reads back as 10.
    EXPECT_EQ(c.ThumbZone.Bounds.Left, 100);
    EXPECT_EQ(ValueAtPoint(c, 100, 10), 10);
}

TEST_F(StraightSlider, NoThumbWithoutARange)
{
    Range(5, 5, 5);
    EXPECT_TRUE(c.ThumbZone.Bounds.Empty());
    EXPECT_FALSE(ValueAtPoint(c, 150, 10).has_value());
}

TEST(ArcSlider, ValueAndThumbFollowTheArc)
{
    // A quarter ring from the bottom (90 degrees) clockwise to the left (180).
    ControlLine l = Line(0, 0, 200, 200);
    l.Cx = 100, l.Cy = 100, l.Outer = 80, l.Inner = 40;
    // The start (100, 180) lies at 90 degrees and the end (20, 100) at 180, a 90 degree sweep.
    l.Sx = 100, l.Sy = 180, l.Ex = 20, l.Ey = 100;
    TSkinButton c(l);
    c.Kind = ckSlider;
    c.SliderMin = 0, c.SliderMax = 3, c.SliderValue = 0;
    SizeThumb(c, 10, 10);
    ASSERT_DOUBLE_EQ(c.MainZone.Sweep, 90);
    PlaceThumb(c);
    // Value 0: the start of the arc (plus the half degree of rounding), at
    // the mid radius 60 straight below the centre.
    EXPECT_EQ(c.ThumbZone.Bounds.Left + 5, 99);
    EXPECT_EQ(c.ThumbZone.Bounds.Top + 5, 159);  // trunc(60 sin 90.5 + 100)
    EXPECT_EQ(ValueAtPoint(c, 40, 100), 3) << "the end of the arc";
    // (58, 142) is 42 left and 42 down, 45 degrees in and about 59.4 from the centre, inside the
    // 40 to 80 ring.
    EXPECT_EQ(ValueAtPoint(c, 58, 142), 2) << "45 degrees in: trunc(45 * 3 / 90 + 0.5)";
    EXPECT_FALSE(ValueAtPoint(c, 160, 100).has_value()) << "beyond the sweep";
    c.SliderValue = 3;
    PlaceThumb(c);
    // At value 3 the thumb's centre is the mid radius 60 left of the centre: 100 - 60 = 40.
    EXPECT_EQ(c.ThumbZone.Bounds.Left + 5, 40);
    EXPECT_EQ(SliderFillRects(c).size(), 2u) << "the quarter, and the half degree past it";
}

// Over the default range 33 gives 33 both ways; a third of 0 to 3 reads as 33% in the caption but
// fills 34. A value of -1 is unknown, and when min and max are equal any value fills fully.
TEST(LevelBar, CaptionAndFillMayDifferByOne)
{
    TSkinButton c(Line(0, 0, 100, 10));
    c.Kind = ckLevel;
    c.ShowPercent = true;
    c.LevelValue = 33;
    EXPECT_EQ(LevelCaption(c), "33%");
    EXPECT_EQ(LevelFillPercent(c), 33);
    EXPECT_EQ(LevelFillRect(c), (SkinRect{0, 0, 33, 10}));
    c.LevelMax = 3;
    c.LevelValue = 1;
    EXPECT_EQ(LevelCaption(c), "33%");
    EXPECT_EQ(LevelFillPercent(c), 34);
    c.LevelValue = -1;
    EXPECT_EQ(LevelCaption(c), "?");
    EXPECT_EQ(LevelFillPercent(c), 0);
    c.LevelMin = 5;
    c.LevelMax = 5;  // span counts as 1
    c.LevelValue = 9;
    EXPECT_EQ(LevelCaption(c), "0%");
    EXPECT_EQ(LevelFillPercent(c), 100);
}

TEST(LevelBar, VerticalBarsGrowFromTheBottom)
{
    TSkinButton c(Line(0, 0, 10, 100));
    c.Kind = ckLevel;
    c.LevelValue = 25;
    // Vertical bars fill from the bottom: 25 of 100 covers rows 75 to 100, and reversed rows 0 to
    // 25.
    EXPECT_EQ(LevelFillRect(c), (SkinRect{0, 75, 10, 100}));
    c.LevelReversed = true;
    EXPECT_EQ(LevelFillRect(c), (SkinRect{0, 0, 10, 25}));
}

// What a screen reader is given of a spin box that shows a table of numbers
// (a dash at the step without one) and of a level bar over raw samples.
TEST(ShownValues, ASpinBoxGivesTheNumberItShowsAndSetsTheNearestStep)
{
    TSkinButton c(Line(0, 0, 60, 21));
    c.Kind = ckSpin;
    c.SpinMin = 0, c.SpinMax = 5;
    c.SpinNumbers = {800, 1600, 3000, 5000, 10000, std::nullopt};
    c.SpinValue = 1;
    // With a table of numbers the step picks its entry: step 1 shows 1600. The range spans the
    // numbers, leaving out the dash.
    EXPECT_EQ(SpinShownNumber(c), 1600);
    c.SpinValue = 5;
    EXPECT_EQ(SpinShownNumber(c), std::nullopt) << "the dash has no number";
    EXPECT_EQ(SpinShownRange(c), (std::pair{800, 10000}));
    // Each number goes to the step with the closest entry: 1000 is nearer 800 than 1600, 7000
    // nearer 5000 than 10000, 8000 nearer 10000; numbers past either end take the end step.
    for (const auto& [number, step] : std::vector<std::pair<int, int>>{
             {800, 0}, {1000, 0}, {1300, 1}, {2999, 2}, {7000, 3}, {8000, 4}, {-5, 0}, {99999, 4}})
        EXPECT_EQ(SpinStepNearest(c, number), step) << number;

    c.SpinNumbers.clear();  // the step itself is shown
    c.SpinMin = -5, c.SpinMax = 5, c.SpinValue = -2;
    EXPECT_EQ(SpinShownNumber(c), -2);
    EXPECT_EQ(SpinShownRange(c), (std::pair{-5, 5}));
    // Without a table the step is its own number, and 9 clamps to the maximum 5.
    EXPECT_EQ(SpinStepNearest(c, 9), 5);
}

TEST(ShownValues, ALevelGivesThePercentItShowsAndNothingWhileUnknown)
{
    TSkinButton c(Line(0, 0, 60, 21));
    c.Kind = ckLevel;
    c.LevelMin = 212, c.LevelMax = 255, c.ShowPercent = true;
    // Raw samples 212 to 255 map to percent: 240 is 28 of 43, 65.1, shown as 65; samples outside
    // clamp to 0 and 100.
    for (const auto& [raw, percent] : std::vector<std::pair<int, int>>{{212, 0}, {240, 65}, {255, 100}, {200, 0}, {300, 100}}) {
        StoreLevelValue(c, raw);
        EXPECT_EQ(LevelPercent(c), percent) << raw;
        EXPECT_EQ(LevelCaption(c), QString::number(percent) + "%") << "the caption says the same";
    }
    StoreLevelValue(c, -1);
    EXPECT_EQ(LevelPercent(c), std::nullopt);
    EXPECT_EQ(LevelCaption(c), "?");
}

} // namespace
} // namespace halcyrix
