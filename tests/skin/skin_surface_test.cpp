/*
 * Tests TSkin, the skinned surface, against a fixture skin whose looks are plain colours (Normal,
 * Over, Down, Disable) and whose nine controls are laid out in kControls. The fixture builds a
 * window, a SkinImageView owned by it, and a surface whose click callback records the names of
 * fired controls. Mouse input goes straight to ProcessMouse in view coordinates, and results are
 * read back as pixels of WorkImage. Cases cover the look for each state, firing rules, toggles and
 * radio groups, spin, slider and level controls, held repaints, window dragging and shaping, and
 * pictures. The last test drives a shown window through real Qt mouse events instead.
 */
#include "skin/skin.h"

#include "skin/skin_image_view.h"
#include "support/skin_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace halcyrix::test {
namespace {

// Each line is key=name,x,y,w,h. For example, Btn is drawn over x 10 to 49 and y 10 to 29, and the
// hover test probes those edges.
constexpr char kControls[] =
    "1=Btn,10,10,40,20\n"
    "2=Check,60,10,20,20\n"
    "3=Radio1,90,10,20,20\n"
    "4=Radio2,120,10,20,20\n"
    "5=Swatch,150,10,30,20\n"
    "6=Slider,10,50,100,20\n"
    "7=Level,10,80,100,10\n"
    "8=Spin,130,50,60,20\n"
    "9=Label,10,95,100,15\n";

class SkinSurfaceTest : public testing::Test {
protected:
    // Control kinds are set before PaintAll draws the first picture, so every test starts from a
    // fully drawn Normal look.
    SkinSurfaceTest() : skin(kControls)
    {
        window.resize(200, 120);
        view = new SkinImageView(&window);  // owned by the window
        // The callback only records names, so fired lists every click the surface passed on, in
        // order.
        surface = std::make_unique<TSkin>(skin.Folder(), "skin.ini", 0, 0, &window, view,
                                          [this](TSkin&, TSkinButton& c) { fired.push_back(c.Name); });
        surface->MakeToggle("Check", -1);
        surface->MakeToggleList({"Radio1", "Radio2"}, 0);
        surface->MakeSwatch("Swatch");
        surface->PaintAll();
    }

    SkinColour At(int x, int y) const { return PixelAt(surface->WorkImage(), x, y); }
    // Sends one mouse event at a view point; down is the button state for that event.
    void Move(int x, int y, bool down = false) { surface->ProcessMouse(x, y, true, down); }
    // Hover, press and release at one point: the full sequence that fires a button.
    void Click(int x, int y)
    {
        Move(x, y);
        Move(x, y, true);
        Move(x, y, false);
    }

    SkinFixture skin;
    QWidget window;
    SkinImageView* view = nullptr;
    std::unique_ptr<TSkin> surface;
    std::vector<std::string> fired;
};

TEST_F(SkinSurfaceTest, StartsInTheNormalLookWithColoursFromIt)
{
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kNormal));
    const TSkinButton* btn = surface->FindControl("Btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->BackColour, ColourOf(SkinFixture::kNormal));
    // The text colour is the inverse of the background read from the Normal look.
    EXPECT_EQ(btn->TextColour, InvertColour(ColourOf(SkinFixture::kNormal)));
    EXPECT_EQ(view->size(), QSize(200, 120));
}

TEST_F(SkinSurfaceTest, HoverAndPressChangeOnlyTheControlsRectangle)
{
    Move(20, 20);
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kOver));
    EXPECT_EQ(At(49, 29), ColourOf(SkinFixture::kOver)) << "last drawn column and row";
    EXPECT_EQ(At(50, 30), ColourOf(SkinFixture::kNormal)) << "x + w is hit but not drawn";
    EXPECT_TRUE(surface->HoverTimerRunning());
    Move(20, 20, true);
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kDown));
    // Carrying the press onto background shows Btn in Normal again, even though the press has not
    // ended.
    Move(100, 100, true);
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kNormal));
}

TEST_F(SkinSurfaceTest, PressOutBackInReleaseFiresOnce)
{
    Move(20, 20);
    Move(20, 20, true);
    // (190, 5) is background outside every control. Returning to the button and releasing there
    // still fires exactly once.
    Move(190, 5, true);
    EXPECT_TRUE(fired.empty());
    Move(20, 20, true);
    Move(20, 20, false);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kNormal)) << "no highlight after a firing click";
}

TEST_F(SkinSurfaceTest, ReleaseOutsideFiresNothing)
{
    // A press with no hovering move before it still holds the button, and a release away from it
    // fires nothing.
    Move(20, 20, true);
    Move(190, 5, true);
    Move(190, 5, false);
    EXPECT_TRUE(fired.empty());
}

TEST_F(SkinSurfaceTest, CheckBoxTogglesAndFiresOnEveryClick)
{
    // A checked toggle is drawn in the Down look, even after the release.
    Click(70, 20);
    EXPECT_TRUE(surface->IsChecked("Check"));
    EXPECT_EQ(At(70, 20), ColourOf(SkinFixture::kDown));
    Click(70, 20);
    EXPECT_FALSE(surface->IsChecked("Check"));
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(SkinSurfaceTest, RadioButtonsCheckOnlyOneAndIgnoreTheChecked)
{
    // Checking Radio2 unchecks Radio1 and redraws it in Normal. A further click on the checked
    // Radio2 fires nothing, and SetChecked(false) on it is refused.
    Click(100, 20);
    EXPECT_TRUE(surface->IsChecked("Radio1"));
    Click(130, 20);
    EXPECT_TRUE(surface->IsChecked("Radio2"));
    EXPECT_FALSE(surface->IsChecked("Radio1"));
    EXPECT_EQ(At(100, 20), ColourOf(SkinFixture::kNormal));
    Click(130, 20);
    EXPECT_EQ(fired.size(), 2u) << "a click on the checked radio button does nothing";
    surface->SetChecked("Radio2", false);
    EXPECT_TRUE(surface->IsChecked("Radio2")) << "radio buttons are never unchecked directly";
}

TEST_F(SkinSurfaceTest, DisabledControlsShowTheDisableLookAndNeverFire)
{
    // Disabling switches the control to the Disable look at once, with no mouse event needed.
    surface->SetEnabled("Btn", false);
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kDisable));
    Click(20, 20);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kDisable)) << "never the hover look";
    EXPECT_FALSE(surface->Dragging()) << "a disabled control still takes the press";
}

TEST_F(SkinSurfaceTest, StaticLabelStaysDisabledUntilEnabled)
{
    // The first call, with its sixth argument true, disables the label. The later call with false
    // does not enable it again; only SetEnabled does.
    surface->SetLabel("Label", "Static", 0, 8, 0xFFFFFF, true, false, {});
    surface->SetLabel("Label", "Still", 0, 8, 0xFFFFFF, false, false, {});
    EXPECT_FALSE(surface->FindControl("Label")->Enabled);
    surface->SetEnabled("Label", true);
    EXPECT_TRUE(surface->FindControl("Label")->Enabled);
}

TEST_F(SkinSurfaceTest, SwatchRecoloursItsNearWhitePixels)
{
    // Only the swatch's near-white pixels take the new colour. At (160, 20) is its centre and
    // (152, 12) a darker pixel near its corner.
    surface->SetSwatchColour("Swatch", 0x0000FF);  // red
    EXPECT_EQ(At(160, 20), 0x0000FFu);
    EXPECT_EQ(At(152, 12), ColourOf(SkinFixture::kNormal)) << "the dark rest stays";
}

TEST_F(SkinSurfaceTest, UnknownNamesDoNothing)
{
    // Lookups use the exact, case-sensitive name. Setters ignore unknown names, and reads give
    // unchecked or null.
    surface->SetCaption("Nope", "x");
    surface->SetChecked("nope", true);
    surface->MakeSpin("NOPE", 0, 1, 0, true, {});
    EXPECT_FALSE(surface->IsChecked("Nope"));
    EXPECT_EQ(surface->FindControl("btn"), nullptr) << "names compare with case";
}

// Held changes are drawn once, when the hold ends, and give the picture the
// same changes give one at a time; a PaintAll in between draws what came
// before it, and what changes after it is still drawn at the end.
TEST_F(SkinSurfaceTest, HeldRepaintsDrawTheSamePictureOnceAtTheEnd)
{
    QWidget otherWindow;
    auto* otherView = new SkinImageView(&otherWindow);
    // A second surface, built and set up the same way but given the changes without a hold,
    // supplies the reference picture.
    TSkin oneByOne(skin.Folder(), "skin.ini", 0, 0, &otherWindow, otherView, nullptr);
    oneByOne.MakeToggle("Check", -1);
    oneByOne.MakeToggleList({"Radio1", "Radio2"}, 0);
    oneByOne.MakeSwatch("Swatch");
    oneByOne.PaintAll();
    const auto change = [](TSkin& s, const QString& caption) {
        s.SetCaption("Btn", caption);
        s.SetCaption("Label", QStringLiteral("label"));
        s.SetChecked("Check", true);
        s.SetCaption("Btn", caption + QStringLiteral("!"));
    };
    // copy() takes the pixels as they are now, for comparison with the picture after the held
    // changes.
    const QImage before = surface->WorkImage().copy();
    surface->HoldRepaints();
    change(*surface, QStringLiteral("first"));
    EXPECT_EQ(surface->WorkImage(), before) << "nothing drawn while held";
    surface->ReleaseRepaints();
    change(oneByOne, QStringLiteral("first"));
    EXPECT_EQ(surface->WorkImage(), oneByOne.WorkImage());
    EXPECT_NE(surface->WorkImage(), before);

    surface->HoldRepaints();
    surface->SetCaption("Btn", QStringLiteral("second"));
    // PaintAll in the middle of a hold. The Label change made after it must still be in the
    // picture at release.
    surface->PaintAll();
    surface->SetCaption("Label", QStringLiteral("again"));
    surface->ReleaseRepaints();
    oneByOne.SetCaption("Btn", QStringLiteral("second"));
    oneByOne.SetCaption("Label", QStringLiteral("again"));
    EXPECT_EQ(surface->WorkImage(), oneByOne.WorkImage());
}

TEST_F(SkinSurfaceTest, MouseLeaveClearsEveryHighlight)
{
    Move(20, 20);
    // Leaving the view must drop the Over look and stop the hover timer started by the move.
    surface->MouseLeave();
    EXPECT_EQ(At(20, 20), ColourOf(SkinFixture::kNormal));
    EXPECT_FALSE(surface->HoverTimerRunning());
}

TEST_F(SkinSurfaceTest, SpinBoxStepsOnReleaseWithinItsLimits)
{
    // Limits 1 to 10, starting at 9, as the steps show: one up reaches 10, a second up at the
    // maximum is not passed on, and one down returns to 9. (185, 52) and (185, 68) are near the
    // top and bottom of the spin's right end, which spans x 130 to 189 and y 50 to 69.
    surface->MakeSpin("Spin", 1, 10, 9, true, {});
    surface->PaintAll();
    Click(185, 52);  // up arrow
    EXPECT_EQ(surface->FindControl("Spin")->SpinValue, 10);
    EXPECT_EQ(fired, std::vector<std::string>{"Spin"});
    Click(185, 52);
    EXPECT_EQ(fired.size(), 1u) << "at the maximum the page is not called";
    Click(185, 68);  // down arrow
    EXPECT_EQ(surface->FindControl("Spin")->SpinValue, 9);
    Click(140, 60);  // the number field
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(SkinSurfaceTest, SliderTrackClickJumpsAndPaintsTheFill)
{
    // Slider from 0 to 10 starting at 0, across a track from x 10 to 109.
    surface->MakeSlider("Slider", 0, 10, 0, false);
    surface->PaintAll();
    EXPECT_EQ(At(12, 60), 0x00FFFFu) << "the thumb's yellow centre at the start";
    Click(100, 60);
    const TSkinButton* s = surface->FindControl("Slider");
    EXPECT_EQ(s->SliderValue, 9);  // trunc(90 * 11 / 100)
    EXPECT_EQ(fired, std::vector<std::string>{"Slider"});
    // Left of the thumb, the track is drawn in the Down look; the track's top right corner (109,
    // 51) stays Normal.
    EXPECT_EQ(At(40, 60), ColourOf(SkinFixture::kDown)) << "the filled part of the track";
    EXPECT_EQ(At(109, 51), ColourOf(SkinFixture::kNormal));
}

TEST_F(SkinSurfaceTest, DraggingTheThumbReportsEachNewValue)
{
    surface->MakeSlider("Slider", 0, 10, 0, false);
    surface->PaintAll();
    // The hover move comes first, then a press on the thumb near x 15. The move to 40 gives
    // trunc(30 * 11 / 100) = 3, and the move to 70 gives 6, so each held move to a new value fires
    // once.
    Move(15, 60);
    Move(15, 60, true);  // press on the thumb
    Move(40, 60, true);
    Move(70, 60, true);
    EXPECT_EQ(fired.size(), 2u) << "the page hears every change while the button is held";
    EXPECT_EQ(surface->FindControl("Slider")->SliderValue, 6);  // trunc(60 * 11 / 100)
    Move(70, 60, false);
    EXPECT_EQ(fired.size(), 2u) << "the release at the same value changes nothing";
}

TEST_F(SkinSurfaceTest, LevelBarFillsAndSwitchesToWarning)
{
    // Range 0 to 100, value 31, warning at 30. Above the warning the fill uses the Over look, and
    // at 30 it uses Down. A fill of 31 % over the bar's 100 pixels from x 10 ends well before x
    // 50, which stays Normal.
    surface->MakeLevelBar("Level", 0, 100, 31, 30, true, false);
    surface->PaintAll();
    EXPECT_EQ(At(12, 89), ColourOf(SkinFixture::kOver)) << "31 % above a warning of 30 %";
    EXPECT_EQ(At(50, 89), ColourOf(SkinFixture::kNormal));
    EXPECT_EQ(surface->FindControl("Level")->Caption, "31%");
    surface->SetLevelValue("Level", 30);
    EXPECT_EQ(At(12, 89), ColourOf(SkinFixture::kDown));
    surface->SetLevelValue("Level", -1);
    EXPECT_EQ(surface->FindControl("Level")->Caption, "?");
}

TEST_F(SkinSurfaceTest, PressOnTheBackgroundDragsTheWindowOnceThePointerMoves)
{
    // Window at (100, 100), cursor at (300, 300) at the press. A move one pixel short of the drag
    // distance starts nothing. Once the cursor has moved by (40, 20), the window is expected at
    // (140, 120), but only where the platform honours setPos.
    window.move(100, 100);
    QCursor::setPos(300, 300);
    surface->ProcessMouse(195, 115, true, true);
    EXPECT_FALSE(surface->Dragging()) << "not on the press alone";
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    surface->ProcessMouse(195 + distance - 1, 115, true, true);
    EXPECT_FALSE(surface->Dragging()) << "not within the drag distance";
    QCursor::setPos(340, 320);
    surface->ProcessMouse(235, 135, true, true);
    ASSERT_TRUE(surface->Dragging());
    if (QCursor::pos() == QPoint(340, 320)) {  // where the platform lets the cursor be placed
        EXPECT_EQ(window.pos(), QPoint(140, 120)) << "all the way from the press";
    }
    surface->ProcessMouse(235, 135, true, false);
    EXPECT_FALSE(surface->Dragging());
}

// A press and its release together (a tap, xdotool, a busy moment) never
// start a move: one begun on the press would miss the release and leave
// the window stuck to the pointer.
TEST_F(SkinSurfaceTest, AQuickClickOnTheBackgroundLeavesTheWindowWhereItIs)
{
    window.move(100, 100);
    QCursor::setPos(300, 300);
    surface->ProcessMouse(195, 115, true, true);
    surface->ProcessMouse(195, 115, true, false);
    QCursor::setPos(360, 340);
    // A later move with the button already up, the cursor 60 by 40 away, must not move the window.
    surface->ProcessMouse(255, 155, true, false);
    EXPECT_FALSE(surface->Dragging());
    EXPECT_EQ(window.pos(), QPoint(100, 100));
}

TEST_F(SkinSurfaceTest, CallbackFreeSurfaceStillTogglesAndHighlights)
{
    QWidget other;
    SkinImageView* otherView = new SkinImageView(&other);
    // No callback: clicks are still handled, and the toggle still changes state.
    TSkin quiet(skin.Folder(), "skin.ini", 0, 0, &other, otherView, nullptr);
    quiet.MakeToggle("Check", -1);
    quiet.ProcessMouse(70, 20, true, false);
    quiet.ProcessMouse(70, 20, true, true);
    quiet.ProcessMouse(70, 20, true, false);
    EXPECT_TRUE(quiet.IsChecked("Check"));
}

TEST_F(SkinSurfaceTest, WindowShapeFollowsTheMask)
{
    // Points just inside and just outside the fixture mask's shape: (10, 10) and (189, 109) are
    // kept, (5, 5) and (190, 60) are cut away.
    ASSERT_TRUE(surface->ApplyWindowShape(0xFFFFFF));
    const QRegion mask = window.mask();
    EXPECT_TRUE(mask.contains(QPoint(10, 10)));
    EXPECT_TRUE(mask.contains(QPoint(189, 109)));
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(190, 60)));
}

TEST_F(SkinSurfaceTest, ASkinWithoutMaskLeavesTheWindowUnshaped)
{
    ASSERT_TRUE(surface->ApplyWindowShape(0xFFFFFF));
    ASSERT_FALSE(window.mask().isEmpty());
    // The same window rebuilt from a skin that has no mask.
    test::WriteText(skin.dir / "plain.ini", "[SCREEN]\nNormal=normal.bmp\n[BUTTONPOS]\n");
    // Rebuilt on the same window and view from a skin with no mask; applying the shape must clear
    // the earlier mask.
    surface = std::make_unique<TSkin>(skin.Folder(), "plain.ini", 0, 0, &window, view, nullptr);
    ASSERT_TRUE(surface->ApplyWindowShape(0xFFFFFF));
    EXPECT_TRUE(window.mask().isEmpty()) << "the old shape would cut the new window";
}

TEST_F(SkinSurfaceTest, APictureOfTheSurfacesSizeIsTakenFromItsTopLeftCorner)
{
    // A picture as large as the whole surface is cut to the Label rectangle from the picture's own
    // top-left corner. Its pixel (0, 0) lands at (10, 95) and its pixel (1, 0) at (11, 95).
    QImage picture = SkinFixture::Plain(200, 120, 0xFF0000FF);  // blue...
    picture.setPixel(0, 0, 0xFFFF0000);                          // ...with a red top-left pixel
    SkinFixture::Save(picture, skin.dir / "full.bmp");
    surface->MakePicture("Label");
    surface->ShowPicture("Label", skin.Folder(), "full.bmp");
    EXPECT_EQ(At(10, 95), 0x0000FFu) << "the picture's own top-left pixel at the control's corner";
    EXPECT_EQ(At(11, 95), 0xFF0000u);
}

TEST_F(SkinSurfaceTest, PictureGoesIntoTheNormalLookAndSurvivesRepaints)
{
    // An 8 by 8 picture at Label's corner (10, 95) covers x 10 to 17, so (20, 97) keeps the Normal
    // look.
    SkinFixture::Save(SkinFixture::Plain(8, 8, 0xFF00FFFF), skin.dir / "pic.bmp");  // cyan
    surface->MakePicture("Label");
    surface->ShowPicture("Label", skin.Folder(), "pic.bmp");
    EXPECT_EQ(At(12, 97), 0xFFFF00u);
    EXPECT_EQ(At(20, 97), ColourOf(SkinFixture::kNormal)) << "cut to the picture's size";
    surface->PaintAll();
    EXPECT_EQ(At(12, 97), 0xFFFF00u);
    Move(12, 97);
    EXPECT_EQ(At(12, 97), 0xFFFF00u) << "a picture place never reacts to the mouse";
}

TEST_F(SkinSurfaceTest, StateImagesShowInTheImageAreaByState)
{
    SkinFixture::Save(SkinFixture::Plain(60, 20, 0xFF101010), skin.dir / "n0.bmp");
    SkinFixture::Save(SkinFixture::Plain(60, 20, 0xFFF0F000), skin.dir / "n1.bmp");  // yellow: hovered
    // The three pictures for Btn's states show in the rectangle (120, 95) to (180, 115), away from
    // the button itself. The hover and down states share n1.
    surface->SetStateImages("Btn", skin.Folder(), "n0.bmp", "n1.bmp", "n1.bmp", {120, 95, 180, 115}, {});
    surface->PaintAll();
    EXPECT_EQ(At(130, 100), 0x101010u);
    Move(20, 20);
    EXPECT_EQ(At(130, 100), 0x00F0F0u) << "hovering the button shows its picture elsewhere";
    surface->SetStateImages("Btn", skin.Folder(), "n0.bmp", "missing.bmp", "n1.bmp", {120, 95, 180, 115}, {});
    EXPECT_TRUE(surface->FindControl("Btn")->ImageArea.Empty()) << "all three pictures or none";

    // A highlight read only when first shown, and found unreadable then,
    // leaves the normal picture in place.
    std::ofstream(skin.dir / "bad.bmp") << "not a picture";
    // Moves off the button so that the next hover is the first showing of the highlight picture,
    // which is read only then.
    Move(200, 200);
    surface->SetStateImages("Btn", skin.Folder(), "n0.bmp", "bad.bmp", "n1.bmp", {120, 95, 180, 115}, {});
    surface->PaintAll();
    Move(20, 20);
    EXPECT_EQ(At(130, 100), 0x101010u);
}

TEST_F(SkinSurfaceTest, ImageAreaFromAnotherControlHidesIt)
{
    // Btn takes Label's rectangle as its image area: 10 + 100 and 95 + 15 give {10, 95, 110, 110},
    // and Label is hidden. With no pictures set, hovering Btn paints that area in the Over look.
    surface->SetImageArea("Btn", "Label");
    EXPECT_FALSE(surface->FindControl("Label")->Visible);
    EXPECT_EQ(surface->FindControl("Btn")->ImageArea, (SkinRect{10, 95, 110, 110}));
    Move(20, 20);
    EXPECT_EQ(At(50, 100), ColourOf(SkinFixture::kOver)) << "the surface's own look without pictures";
}

TEST(SkinSurface, WithoutDisableLookDisabledControlsUseNormal)
{
    // The fixture's second argument false builds a skin without a Disable look. The surface also
    // runs with no window, view or callback.
    SkinFixture skin("1=Btn,10,10,40,20\n", false);
    TSkin surface(skin.Folder(), "skin.ini", 0, 0, nullptr, nullptr, nullptr);
    surface.SetEnabled("Btn", false);
    EXPECT_EQ(PixelAt(surface.WorkImage(), 20, 20), ColourOf(SkinFixture::kNormal));
}

TEST(SkinSurface, MissingDefinitionGivesAnEmptySurface)
{
    TempDir dir;
    // With no definition file, the surface has no controls and no image, yet PaintAll and
    // MouseLeave must still run without failing.
    TSkin surface(QString::fromStdString(dir.path().string()) + "/", "none.ini", 0, 0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(surface.Controls().empty());
    EXPECT_TRUE(surface.WorkImage().isNull());
    surface.PaintAll();
    surface.MouseLeave();
}

} // namespace
} // namespace halcyrix::test

namespace halcyrix::test {
namespace {

TEST(SkinImageView, RealMouseEventsDriveTheSurface)
{
    SkinFixture skin("1=Btn,10,10,40,20\n");
    QWidget window;
    auto* view = new SkinImageView(&window);  // owned by the window
    std::vector<std::string> fired;
    TSkin surface(skin.Folder(), "skin.ini", 0, 0, &window, view,
                  [&](TSkin&, TSkinButton& c) { fired.push_back(c.Name); });
    surface.PaintAll();
    window.show();
    window.activateWindow();
    // Real mouse events need an active window, so the test is skipped where the platform will not
    // activate one.
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "the platform does not activate windows";

    QTest::mouseMove(view, QPoint(20, 20));
    // Reads the picture the view shows, not just the surface's work image, so the view must have
    // been updated by the real event.
    EXPECT_EQ(PixelAt(view->Picture(), 20, 20), ColourOf(SkinFixture::kOver)) << "what the view shows";
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
}

} // namespace
} // namespace halcyrix::test
