// Surfaces on screens with more device pixels than skin pixels: the skin's
// 2x pictures where it has them, texts at full resolution, controls still
// placed in skin pixels, and everything drawn again when the ratio changes.

#include "skin/device_pictures.h"
#include "skin/skin.h"

#include "support/skin_fixture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace halcyrix::test {
namespace {

// The 2x set in colours of its own, so a test sees which set was drawn.
constexpr QRgb kNormal2x = 0xFF303030;
constexpr QRgb kOver2x = 0xFF0000E0;
constexpr QRgb kDown2x = 0xFFE00000;

// The 2x pictures are 400 by 240 device pixels, twice the skin's 200 by 120.
void WriteDoubleSet(const SkinFixture& skin)
{
    SkinFixture::Save(SkinFixture::Plain(400, 240, kNormal2x), skin.dir / "normal@2x.bmp");
    SkinFixture::Save(SkinFixture::Plain(400, 240, kOver2x), skin.dir / "over@2x.bmp");
    SkinFixture::Save(SkinFixture::Plain(400, 240, kDown2x), skin.dir / "down@2x.bmp");
    // The 1x mask's rectangle, and one device pixel more at its top-left.
    QImage mask = SkinFixture::Plain(400, 240, 0xFFFFFFFF);
    for (int y = 20; y < 220; ++y)
        for (int x = 20; x < 380; ++x)
            mask.setPixel(x, y, 0xFF000000);
    // This extra pixel lies in skin pixel (9, 9), just outside the 1x mask's rectangle, so only
    // the 2x mask puts that skin pixel in the window shape.
    mask.setPixel(19, 19, 0xFF000000);
    SkinFixture::Save(mask, skin.dir / "mask@2x.bmp");
}

// Name, left, top, width and height in skin pixels: at ratio 2 the button covers device x 20 to
// 100 and y 20 to 60, the check box x 120 to 160.
constexpr char kControls[] = "1=Btn,10,10,40,20\n2=Check,60,10,20,20\n3=Label,10,80,180,30\n4=Slider,10,50,100,20\n";

// Reads the work image in device pixels, not skin pixels.
SkinColour DeviceAt(const TSkin& s, int x, int y) { return PixelAt(s.WorkImage(), x, y); }

// The set's suffix goes before the extension, a dot in a folder name is no extension, a path
// ending in a slash stays as it is, and set 1 leaves every path unchanged.
TEST(PictureSetFile, NamesTheDoubleSetAsQtDoes)
{
    const struct {
        const char* path;
        int set;
        const char* expected;
    } cases[] = {
        {"/s/config_normal.bmp", 2, "/s/config_normal@2x.bmp"},
        {"/s/MouseImage/MouseImage3.jpg", 2, "/s/MouseImage/MouseImage3@2x.jpg"},
        {"/s.d/plain", 2, "/s.d/plain@2x"},
        {"/s/skins/", 2, "/s/skins/"},  // a skin without a mask names only its folder
        {"/s/config_normal.bmp", 1, "/s/config_normal.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSetFile(QString::fromLatin1(c.path), c.set), QString::fromLatin1(c.expected)) << c.path;
}

TEST(DrawingRatio, StaysWithinOneToFour)
{
    // Ratios below 1 and NaN draw at 1, above 4 at 4, and fractions in between stay; any ratio
    // above 1 takes set 2, as 1.25 shows.
    const std::pair<double, double> cases[] = {{0.5, 1}, {1, 1}, {1.25, 1.25}, {1.5, 1.5}, {2, 2}, {8, 4}, {NAN, 1}};
    for (const auto& [window, drawn] : cases)
        EXPECT_EQ(DrawingRatio(window), drawn) << window;
    EXPECT_EQ(PictureSetFor(1.0), 1);
    EXPECT_EQ(PictureSetFor(1.25), 2);
}

class DeviceRatio : public testing::Test {
protected:
    DeviceRatio() : skin(kControls) {}
    std::unique_ptr<TSkin> Surface()
    {
        // Built with no window, so only the work image is drawn; the check box is made a toggle
        // before the first paint.
        auto s = std::make_unique<TSkin>(skin.Folder(), "skin.ini", 0, 0, nullptr, nullptr, nullptr);
        s->MakeToggle("Check", -1);
        s->PaintAll();
        return s;
    }
    SkinFixture skin;
};

TEST_F(DeviceRatio, AtTwoTheDoubleLooksFillTheirControlsDevicePixels)
{
    WriteDoubleSet(skin);
    auto s = Surface();
    s->SetDeviceRatio(2);
    EXPECT_EQ(s->WorkImage().size(), QSize(400, 240));
    EXPECT_EQ(s->WorkImage().devicePixelRatio(), 2);
    EXPECT_EQ(DeviceAt(*s, 40, 40), ColourOf(kNormal2x));
    s->ProcessMouse(20, 20, true, false);  // skin pixels, as the pointer comes
    EXPECT_EQ(DeviceAt(*s, 20, 20), ColourOf(kOver2x));
    EXPECT_EQ(DeviceAt(*s, 99, 59), ColourOf(kOver2x)) << "the control's last device column and row";
    EXPECT_EQ(DeviceAt(*s, 100, 60), ColourOf(kNormal2x));
    // Device (19, 19) is in skin pixel (9, 9), outside the button, so it keeps the normal look
    // though the 2x mask covers it.
    EXPECT_EQ(DeviceAt(*s, 19, 19), ColourOf(kNormal2x));
}

// Without 2x pictures the 1x looks fill the same device pixels, so the button still ends at device
// 100 and 60.
TEST_F(DeviceRatio, ASkinWithoutDoubleLooksIsEnlarged)
{
    auto s = Surface();
    s->SetDeviceRatio(2);
    EXPECT_EQ(s->WorkImage().size(), QSize(400, 240));
    s->ProcessMouse(20, 20, true, false);
    EXPECT_EQ(DeviceAt(*s, 99, 59), ColourOf(SkinFixture::kOver));
    EXPECT_EQ(DeviceAt(*s, 100, 60), ColourOf(SkinFixture::kNormal));
}

TEST_F(DeviceRatio, AtOneAndAHalfTheDoubleLooksAreScaledDown)
{
    WriteDoubleSet(skin);
    auto s = Surface();
    s->SetDeviceRatio(1.5);
    EXPECT_EQ(s->WorkImage().size(), QSize(300, 180));
    s->ProcessMouse(20, 20, true, false);
    EXPECT_EQ(DeviceAt(*s, 15, 15), ColourOf(kOver2x));  // the button from (15,15) to (75,45)
    EXPECT_EQ(DeviceAt(*s, 74, 44), ColourOf(kOver2x));
    EXPECT_EQ(DeviceAt(*s, 75, 45), ColourOf(kNormal2x));
}

// Magenta is the thumb's transparent colour and must never reach the work image, while yellow
// shows the thumb was drawn.
TEST_F(DeviceRatio, TheThumbKeepsItsTransparentColourAtAnyRatio)
{
    for (const double ratio : {1.5, 2.0, 3.0}) {
        auto s = Surface();
        s->MakeSlider("Slider", 0, 10, 5, false);
        s->SetDeviceRatio(ratio);
        const QImage& work = s->WorkImage();
        int magenta = 0, yellow = 0;
        for (int y = 0; y < work.height(); ++y) {
            for (int x = 0; x < work.width(); ++x) {
                magenta += PixelAt(work, x, y) == 0xFF00FFu;
                yellow += PixelAt(work, x, y) == 0x00FFFFu;
            }
        }
        EXPECT_EQ(magenta, 0) << ratio;
        EXPECT_GT(yellow, 0) << ratio << ": the thumb is drawn";
    }
}

// Aligned 2x2 blocks of the work image within `r` (skin pixels) that hold
// text (differ from `background`), and how many of them are not one colour.
std::pair<int, int> TextBlocks(const QImage& work, const SkinRect& r, SkinColour background)
{
    int text = 0, detailed = 0;
    // Skin coordinates are doubled here, so the count holds only for a work image at ratio 2.
    for (int y = r.Top * 2; y < r.Bottom * 2; y += 2) {
        for (int x = r.Left * 2; x < r.Right * 2; x += 2) {
            const SkinColour a = PixelAt(work, x, y), b = PixelAt(work, x + 1, y);
            const SkinColour c = PixelAt(work, x, y + 1), d = PixelAt(work, x + 1, y + 1);
            if (a == background && b == background && c == background && d == background)
                continue;
            ++text;
            detailed += !(a == b && a == c && a == d);
        }
    }
    return {text, detailed};
}

TEST_F(DeviceRatio, TextIsDrawnAtDeviceResolution)
{
    for (const bool doubleSet : {true, false}) {
        if (doubleSet)
            WriteDoubleSet(skin);
        auto s = Surface();
        s->SetDeviceRatio(2);
        s->SetLabel("Label", "Wireless gaming mouse", 0, 12, 0xFFFFFF, true, false, {});
        s->SetEnabled("Label", true);
        s->PaintAll();
        // Device (22, 162) is skin (11, 81), a corner of the label, taken as the background.
        const SkinColour background = PixelAt(s->WorkImage(), 22, 162);
        const auto [text, detailed] = TextBlocks(s->WorkImage(), {10, 80, 190, 110}, background);
        ASSERT_GT(text, 50) << "the label is drawn";
        // Text enlarged from skin pixels would be all 2x2 blocks.
        EXPECT_GT(detailed * 2, text) << "most blocks of the text have detail of their own";
    }
}

TEST_F(DeviceRatio, ChangingTheRatioDrawsEverythingAgainInItsState)
{
    WriteDoubleSet(skin);
    auto s = Surface();
    s->SetChecked("Check", true);
    const QImage before = s->WorkImage().copy();
    s->SetDeviceRatio(2);
    // Device (140, 40) is skin (70, 20), inside the check box, showing the down look of the 2x
    // set.
    EXPECT_EQ(DeviceAt(*s, 140, 40), ColourOf(kDown2x)) << "the check box stays checked";
    s->SetDeviceRatio(1);
    // Going back to ratio 1 must reproduce the first image pixel for pixel.
    EXPECT_EQ(s->WorkImage(), before);
}

TEST_F(DeviceRatio, PicturesFollowTheRatio)
{
    SkinFixture::Save(SkinFixture::Plain(40, 20, 0xFF00FFFF), skin.dir / "pic.bmp");     // cyan
    SkinFixture::Save(SkinFixture::Plain(80, 40, 0xFFFFFF00), skin.dir / "pic@2x.bmp");  // yellow
    auto s = Surface();
    s->MakePicture("Label");
    s->ShowPicture("Label", skin.Folder(), "pic.bmp");
    // Device (260, 200) at ratio 2 is skin (130, 100), inside this rectangle given for the
    // button's own pictures.
    s->SetStateImages("Btn", skin.Folder(), "pic.bmp", "pic.bmp", "pic.bmp", {120, 95, 160, 115}, {});
    s->PaintAll();
    EXPECT_EQ(DeviceAt(*s, 12, 82), 0xFFFF00u);
    EXPECT_EQ(DeviceAt(*s, 130, 100), 0xFFFF00u);
    s->SetDeviceRatio(2);
    EXPECT_EQ(DeviceAt(*s, 24, 164), 0x00FFFFu) << "the picture place";
    EXPECT_EQ(DeviceAt(*s, 260, 200), 0x00FFFFu) << "the control's own picture";
    s->SetDeviceRatio(1);
    EXPECT_EQ(DeviceAt(*s, 12, 82), 0xFFFF00u);
}

TEST_F(DeviceRatio, TheWindowShapeComesFromTheMaskOfTheSet)
{
    WriteDoubleSet(skin);
    QWidget window;
    TSkin s(skin.Folder(), "skin.ini", 0, 0, &window, nullptr, nullptr);
    // White marks what lies outside the shape; the 1x mask leaves skin pixel (9, 9) out.
    ASSERT_TRUE(s.ApplyWindowShape(kWhite));
    EXPECT_FALSE(window.mask().contains(QPoint(9, 9)));
    s.SetDeviceRatio(2);
    const QRegion shape = window.mask();
    // At ratio 2 a skin pixel joins the shape when any of its device pixels is covered, so the
    // single extra device pixel brings in (9, 9), while (189, 109) is the rectangle's last pixel
    // and (190, 60) and (8, 9) stay out.
    EXPECT_TRUE(shape.contains(QPoint(9, 9))) << "a skin pixel that the finer mask covers in part";
    EXPECT_TRUE(shape.contains(QPoint(189, 109)));
    EXPECT_FALSE(shape.contains(QPoint(190, 60)));
    EXPECT_FALSE(shape.contains(QPoint(8, 9)));
}

} // namespace
} // namespace halcyrix::test
