// What a view shows on a screen of pixel ratio 2 (run with QT_SCALE_FACTOR=2,
// its own ctest entry; elsewhere it is skipped): the shipped frame from the
// skin's 2x looks, its texts with detail in every device pixel. And a window
// moved to such a screen (two offscreen screens, tests/skin/two_screens.json).

#include "skin/device_pictures.h"
#include "skin/skin.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace halcyrix {
namespace {

const QString kSkins = QStringLiteral(SKIN_FOLDER) + "/";

TEST(ScreenRatioTwo, TheFrameShowsTheDoubleLookAndSharpText)
{
    if (qApp->devicePixelRatio() != 2)
        GTEST_SKIP() << "for a screen of ratio 2 (QT_SCALE_FACTOR=2)";
    QWidget window;
    auto* view = new SkinImageView(&window);  // owned by the window
    TSkin frame(kSkins, "skin_config.ini", 0, 0, &window, view, nullptr);
    frame.MakeToggleList({"Home Page", "Button Page", "ADV Page", "DPI Page"}, 1);
    frame.SetLabel("Button Page", "Buttons", 0, 10, 0, false, false, {});
    frame.SetChecked("Button Page", true);
    frame.PaintAll();
    window.setFixedSize(view->size());
    window.show();

    EXPECT_EQ(frame.Ratio(), 2);
    EXPECT_EQ(view->size(), QSize(900, 600)) << "placed in skin pixels";
    const QImage shown = view->grab().toImage().convertToFormat(kSkinFormat);
    ASSERT_EQ(shown.size(), QSize(1800, 1200));

    // The close button (856,16 30x28) has no text: the 2x look, pixel for pixel.
    const QImage look = LoadSkinImage(kSkins + "config_normal@2x.bmp");
    const QImage enlarged = LoadSkinImage(kSkins + "config_normal.bmp").scaled(1800, 1200);
    int same = 0, sameAsEnlarged = 0;
    for (int y = 32; y < 88; ++y) {
        for (int x = 1712; x < 1772; ++x) {
            same += PixelAt(shown, x, y) == PixelAt(look, x, y);
            sameAsEnlarged += PixelAt(shown, x, y) == PixelAt(enlarged, x, y);
        }
    }
    EXPECT_EQ(same, 56 * 60);
    EXPECT_LT(sameAsEnlarged, same) << "not the 1x look enlarged";

    // The tab's caption, within its rounded corners and above its bar.
    const SkinColour background = PixelAt(shown, 2 * 382, 2 * 70);
    int text = 0, detailed = 0;
    for (int y = 2 * 70; y < 2 * 96; y += 2) {
        for (int x = 2 * 382; x < 2 * 512; x += 2) {
            const SkinColour block[] = {PixelAt(shown, x, y), PixelAt(shown, x + 1, y), PixelAt(shown, x, y + 1),
                                        PixelAt(shown, x + 1, y + 1)};
            if (std::all_of(std::begin(block), std::end(block), [&](SkinColour c) { return c == background; }))
                continue;
            ++text;
            detailed += !std::all_of(std::begin(block), std::end(block), [&](SkinColour c) { return c == block[0]; });
        }
    }
    ASSERT_GT(text, 40) << "the caption is drawn";
    EXPECT_GT(detailed * 2, text) << "most blocks of the text have detail of their own, not 2x2 pixels";
}

TEST(ScreenChange, AWindowMovedToAScreenOfRatioTwoIsDrawnAgainAtTwo)
{
    QScreen* single = nullptr;
    QScreen* twice = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        (screen->devicePixelRatio() == 2 ? twice : single) = screen;
    if (single == nullptr || twice == nullptr || single->devicePixelRatio() != 1)
        GTEST_SKIP() << "for screens of ratio 1 and 2 (tests/skin/two_screens.json)";
    QWidget window;
    window.setScreen(single);
    auto* view = new SkinImageView(&window);  // owned by the window
    TSkin frame(kSkins, "skin_config.ini", 0, 0, &window, view, nullptr);
    frame.PaintAll();
    window.setFixedSize(view->size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(frame.Ratio(), 1);

    window.windowHandle()->setScreen(twice);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Ratio() == 2; }, 2000));
    EXPECT_EQ(frame.WorkImage().size(), QSize(1800, 1200));
    EXPECT_EQ(view->size(), QSize(900, 600));
    EXPECT_EQ(PixelAt(frame.WorkImage(), 1740, 60), PixelAt(LoadSkinImage(kSkins + "config_normal@2x.bmp"), 1740, 60));

    window.windowHandle()->setScreen(single);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Ratio() == 1; }, 2000));
    EXPECT_EQ(frame.WorkImage().size(), QSize(900, 600));
}

} // namespace
} // namespace halcyrix
