// A surface keeps of its hover, pressed and disabled looks only the pixels
// inside its controls' places. Every shipped surface, in every state its
// controls can take, must paint exactly what it paints holding those looks
// whole.

#include "skin/look_parts.h"
#include "skin/skin.h"
#include "skin/skin_definition.h"
#include "support/skin_fixture.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace halcyrix {
namespace {

// Folder of the shipped surface definitions and their pictures, taken from the build's
// SKIN_FOLDER; the trailing slash lets a bare file name be appended directly.
const QString kSkins = QStringLiteral(SKIN_FOLDER) + "/";

// The same surface twice: as the program keeps it, and with whole looks.
struct SurfacePair {
    // Both surfaces are built from the same file with no window or view, and only `whole` gets
    // LookKeeping::Whole, so any difference between their work images comes from how the looks are
    // kept. The ratio is set on both before anything is painted.
    SurfacePair(const QString& file, double ratio)
        : kept(kSkins, file, 0, 0, nullptr, nullptr, nullptr),
          whole(kSkins, file, 0, 0, nullptr, nullptr, nullptr, LookKeeping::Whole)
    {
        Both([ratio](TSkin& s) { s.SetDeviceRatio(ratio); });
        // The names are read from the definition itself rather than from TSkin, in file order, so
        // the pairing of neighbours below follows the file.
        names = Names(file);
    }

    static std::vector<std::string> Names(const QString& file)
    {
        std::vector<std::string> found;
        for (const ControlLine& line : ReadSkinDefinition((kSkins + file).toStdString()).Controls)
            found.push_back(line.Name);
        return found;
    }

    // Every change must go through here, kept first and then whole, so the two surfaces stay in
    // the same state; a change made to only one would show up as a difference that has nothing to
    // do with look keeping.
    void Both(const std::function<void(TSkin&)>& step)
    {
        step(kept);
        step(whole);
    }

    // Hovers, presses, releases and leaves every control in turn, then draws
    // each one disabled, comparing the pictures after every step.
    void ExpectSameInEveryState(const std::string& what)
    {
        // Starting from a full paint gives both work images every control before any state
        // changes.
        Both([](TSkin& s) { s.PaintAll(); });
        ExpectSame(what + ", all painted");
        for (const std::string& name : names) {
            const TSkinButton* c = kept.FindControl(name);
            // A name in the file that the surface did not turn into a control is skipped rather
            // than failing.
            if (c == nullptr)
                continue;
            const SkinRect b = c->MainZone.Bounds;
            // Over a round control's ring, else at its centre.
            const bool ring = c->MainZone.Round;
            // For example, a round control centred at (50, 40) with MidRadius 12 is pointed at
            // (62, 40), on its ring; a square one with Left 10, Right 30, Top 5, Bottom 15 is
            // pointed at (20, 10).
            const int x = ring ? c->MainZone.Centre.X + c->MainZone.MidRadius : (b.Left + b.Right) / 2;
            const int y = ring ? c->MainZone.Centre.Y : (b.Top + b.Bottom) / 2;
            // The same point is visited with the button up, down, then up again, so hover, pressed
            // and released are each compared.
            for (const auto& step : {std::pair{"hover", false}, {"pressed", true}, {"released", false}}) {
                const bool down = step.second;  // a lambda may not take a structured binding before C++20
                Both([&](TSkin& s) { s.ProcessMouse(x, y, true, down); });
                ExpectSame(what + ", " + name + " " + step.first);
            }
            // Leaving clears the hover before the control is disabled, so the disabled picture is
            // not mixed with a hover look.
            Both([](TSkin& s) { s.MouseLeave(); });
            ExpectSame(what + ", " + name + " left");
            // SetEnabled alone only changes state; PaintControl puts the disabled look into the
            // work image so it can be compared. The re-enable below returns the control to normal
            // before the next one is tried.
            Both([&](TSkin& s) {
                s.SetEnabled(name, false);
                s.PaintControl(*s.FindControl(name));
            });
            ExpectSame(what + ", " + name + " disabled");
            Both([&](TSkin& s) {
                s.SetEnabled(name, true);
                s.PaintControl(*s.FindControl(name));
            });
        }
    }

    void ExpectSame(const std::string& what)
    {
        // An ASSERT leaves only this helper, so the test checks HasFailure itself to stop after a
        // failing surface.
        ASSERT_TRUE(kept.WorkImage() == whole.WorkImage()) << what;
    }

    TSkin kept, whole;
    std::vector<std::string> names;
};

std::vector<QString> ShippedSurfaces()
{
    std::vector<QString> files;
    for (const QString& file : QDir(kSkins).entryList({QStringLiteral("skin*.ini")}, QDir::Files, QDir::Name))
        files.push_back(file);
    return files;
}

// The parameter is the device ratio; the suite runs at 1.0 and 2.0 so both picture sets are
// checked.
class ShippedSurfaceLooks : public testing::TestWithParam<double> {};

TEST_P(ShippedSurfaceLooks, PaintAsWithWholeLooksWhateverTheControlsAre)
{
    const double ratio = GetParam();
    const auto surfaces = ShippedSurfaces();
    // Requiring at least five files keeps a wrong folder or pattern from letting the loop pass on
    // nothing.
    ASSERT_GE(surfaces.size(), 5u);
    for (const QString& file : surfaces) {
        const std::string what = file.toStdString();
        {
            // As defined: plain buttons, each the image area of the next.
            SurfacePair pair(file, ratio);
            // Kept looks hold only the pixels inside control places, so whenever whole looks hold
            // any pixels at all, the kept ones must be strictly fewer.
            if (pair.whole.KeptLookPixels() > 0) {
                EXPECT_LT(pair.kept.KeptLookPixels(), pair.whole.KeptLookPixels()) << what;
            }
            pair.ExpectSameInEveryState(what + " buttons");
            // Pairs neighbours (0,1), (2,3) and so on; with five names, name 4 has no partner and
            // stays a plain button.
            for (std::size_t i = 0; i + 1 < pair.names.size(); i += 2)
                pair.Both([&](TSkin& s) {
                    s.MakeToggle(pair.names[i], -1);
                    s.SetImageArea(pair.names[i], pair.names[i + 1]);
                });
            pair.ExpectSameInEveryState(what + " toggles with image areas");
            // Stops at the first failing surface instead of repeating a failure through every
            // later state.
            if (HasFailure())
                return;
        }
        {
            // Each kind of control starts from a fresh pair, so states left by the previous block
            // cannot carry over.
            SurfacePair pair(file, ratio);
            pair.Both([&](TSkin& s) {
                for (const std::string& name : pair.names)
                    s.MakeSlider(name, 0, 100, 60, false);
            });
            pair.ExpectSameInEveryState(what + " sliders");
        }
        {
            SurfacePair pair(file, ratio);
            pair.Both([&](TSkin& s) {
                for (std::size_t i = 0; i < pair.names.size(); ++i)
                    s.MakeLevelBar(pair.names[i], 0, 100, i % 2 == 0 ? 70 : 30, 50, true, i % 3 == 0);
            });
            pair.ExpectSameInEveryState(what + " level bars");
        }
        {
            SurfacePair pair(file, ratio);
            pair.Both([&](TSkin& s) {
                for (const std::string& name : pair.names)
                    s.MakeSpin(name, 0, 10, 5, true, QString());
            });
            pair.ExpectSameInEveryState(what + " spins");
        }
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachPictureSet, ShippedSurfaceLooks, testing::Values(1.0, 2.0));

TEST(LookParts, CopyOnlyWhatTheyKeepAndJoinWhatOverlaps)
{
    // Each pixel's colour depends on where it is (red 6x, green 8y), so a pixel copied from the
    // wrong place is caught; at (39, 29) this gives red 234 and green 232, still within 0 to 255.
    QImage look(40, 30, kSkinFormat);
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x)
            look.setPixelColor(x, y, QColor(x * 6, y * 8, 99));
    const LookParts parts(look, {{5, 5, 15, 15}, {10, 10, 20, 20}, {30, 25, 60, 60}});
    // The two overlapping squares join into their bounding rectangle 5..20, 225 pixels, and the
    // third is clipped to 30..40 by 25..30, 50 pixels: 275 in all.
    EXPECT_EQ(parts.Pixels(), 15 * 15 + 10 * 5);  // joined, and clipped to the look
    EXPECT_EQ(parts.PixelAt(12, 7), PixelAt(look, 12, 7));
    // A point outside every part reads as 0.
    EXPECT_EQ(parts.PixelAt(1, 1), 0u);

    QImage dest(40, 30, kSkinFormat);
    dest.fill(Qt::black);
    parts.CopyTo(dest, {0, 0, 40, 30});
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x) {
            // The kept area is the joined rectangle, so corners such as (18, 6), in neither square
            // given, are copied too.
            const bool kept = (x >= 5 && x < 20 && y >= 5 && y < 20) || (x >= 30 && y >= 25);
            ASSERT_EQ(PixelAt(dest, x, y), kept ? PixelAt(look, x, y) : 0u) << x << "," << y;
        }
    // A null image gives null parts whatever the rectangles.
    EXPECT_TRUE(LookParts(QImage(), {{0, 0, 5, 5}}).IsNull());
}

// Parts of a look in a bitmap file are read when first drawn, each on its own,
// from the file opened with the surface (even if it is gone by then).
TEST(LookParts, FromAFileReadEachPartWhenFirstDrawn)
{
    test::TempDir dir;
    QImage look(40, 30, kSkinFormat);
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x)
            look.setPixelColor(x, y, QColor(x * 6, y * 8, 99));
    const std::filesystem::path file = dir / "look.bmp";
    test::SkinFixture::Save(look, file);
    auto opened = BitmapFile::Open(QString::fromStdString(file.string()), kMaxSkinPixels);
    ASSERT_TRUE(opened);
    // Built from the open file, the parts know the look's size without having read any pixels.
    const LookParts parts(std::move(*opened), {{5, 5, 15, 15}, {30, 25, 40, 30}});
    EXPECT_FALSE(parts.IsNull());
    EXPECT_EQ(parts.Size(), look.size());
    EXPECT_EQ(parts.Pixels(), 0) << "nothing read before it is drawn";

    QImage dest(40, 30, kSkinFormat);
    dest.fill(Qt::black);
    // The rectangle 0..10 meets only the first part, and that whole part, 10 by 10, is read even
    // though only its 5 by 5 corner lands in dest.
    parts.CopyTo(dest, {0, 0, 10, 10});
    EXPECT_EQ(parts.Pixels(), 10 * 10) << "only the part drawn";
    EXPECT_EQ(dest.copy(5, 5, 5, 5), look.copy(5, 5, 5, 5));
    EXPECT_EQ(PixelAt(dest, 12, 12), 0u) << "outside the rectangle asked for";

    // A picture put into the look reads and changes only the parts it covers.
    QImage picture(8, 8, kSkinFormat);
    picture.fill(QColor(0, 0, 255));
    // A second opening of the same file, so its reads are counted apart from those of `parts`.
    LookParts pasted(std::move(*BitmapFile::Open(QString::fromStdString(file.string()), kMaxSkinPixels)),
                     {{5, 5, 15, 15}, {30, 25, 40, 30}});
    pasted.Paste(picture, {10, 2}, {20, 20});
    // The picture lies only over the first part, so only that part is read.
    EXPECT_EQ(pasted.Pixels(), 10 * 10) << "the other part is not read";
    EXPECT_EQ(pasted.PixelAt(12, 9), PixelAt(picture, 0, 0));
    EXPECT_EQ(pasted.PixelAt(12, 10), PixelAt(look, 12, 10)) << "below the picture";
    EXPECT_EQ(pasted.PixelAt(9, 7), PixelAt(look, 9, 7)) << "left of the picture";

    // The file is removed after it was opened; later reads must still come from that opening.
    std::filesystem::remove(file);
    EXPECT_EQ(parts.PixelAt(35, 27), PixelAt(look, 35, 27));
    // Reading (35, 27) loads the second part, 10 by 5, on top of the first part's 100 pixels.
    EXPECT_EQ(parts.Pixels(), 10 * 10 + 10 * 5);
    parts.CopyTo(dest, {0, 0, 40, 30});
    EXPECT_EQ(dest.copy(30, 25, 10, 5), look.copy(30, 25, 10, 5));
    EXPECT_EQ(dest.copy(5, 5, 10, 10), look.copy(5, 5, 10, 10));
}

} // namespace
} // namespace halcyrix
