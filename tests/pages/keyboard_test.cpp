// The main window worked by the keyboard alone: Tab through the controls in
// reading order, Space and Enter to press, arrows for sliders, spin boxes and
// radio groups, Ctrl+Tab for the pages, and a focus ring only after keys.

#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "support/program_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace halcyrix::test {
namespace {

class KeyboardTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        app->Window.show();
        QApplication::setActiveWindow(&app->Window);
    }

    // A key where the focus is, as the keyboard gives it.
    void Type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &app->Window, static_cast<Qt::Key>(key), modifiers);
    }

    // The control the keyboard is on; empty when the focus is on none.
    std::string Focused() const
    {
        const auto* view = qobject_cast<SkinImageView*>(QApplication::focusWidget());
        return view != nullptr && view->Surface() != nullptr ? view->Surface()->KeyFocus() : std::string();
    }

    // Tabs until the keyboard is on `name`; false after a whole round without it.
    bool TabTo(std::string_view name)
    {
        for (int i = 0; i < 60 && Focused() != name; ++i)
            Type(Qt::Key_Tab);
        return Focused() == name;
    }

    static std::vector<std::string> Names(const std::vector<FocusStop>& chain)
    {
        std::vector<std::string> names;
        for (const FocusStop& stop : chain)
            names.push_back(stop.View != nullptr ? stop.Control : std::string("<widget>"));
        return names;
    }
};

TEST_F(KeyboardTest, TabGoesThroughTheWindowInReadingOrder)
{
    app->Pages.SwitchPage(PageFrame::ButtonPage);
    // The title bar, the language and the shown page's tab, the profile column
    // (its radio group once), the page row by row, then the bottom row; the
    // battery, the version and the mouse picture are not stops.
    const std::vector<std::string> expected{
        "BUTTON_MIN", "BUTTON_EXIT", "Language", "Button Page", "Profile1", "Load", "Save", "Reset", "Reset All",
        "Btn1", "Btn8", "Btn2", "Btn9", "Btn3", "Btn10", "Btn4", "Btn11", "Btn5", "Btn12", "Btn6", "Btn13",
        "Btn7", "Macro Edit", "BreathLightColor", "WWW", "Help", "BUTTON_APPLY", "BUTTON_OK", "BUTTON_CANCEL"};
    EXPECT_EQ(Names(FocusChain(app->Window)), expected);

    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Type(Qt::Key_Tab);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, expected) << "Tab stops where the chain says";
    Type(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "BUTTON_MIN") << "round at the end";
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "BUTTON_CANCEL") << "and back";
}

TEST_F(KeyboardTest, ArrowsAndCtrlTabSwitchPages)
{
    app->Pages.SwitchPage(PageFrame::ButtonPage);
    ASSERT_TRUE(TabTo("Button Page"));
    Type(Qt::Key_Right);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::AdvPage);
    EXPECT_EQ(Focused(), "ADV Page") << "the focus goes with the checked tab";
    Type(Qt::Key_Left);
    Type(Qt::Key_Left);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::HomePage);
    Type(Qt::Key_Left);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage) << "round at the ends";

    Type(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::HomePage);
    Type(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage);
    Type(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::AdvPage);
    EXPECT_TRUE(app->Window.PageView(PageFrame::AdvPage).isVisible());

    // From inside a page, the keyboard lands on the new page's tab.
    ASSERT_TRUE(TabTo("Slider Pointer Speed"));
    Type(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage);
    EXPECT_EQ(Focused(), "DPI Page");
    EXPECT_TRUE(app->Window.FrameView().hasFocus());
}

TEST_F(KeyboardTest, ArrowsMoveAlongTheProfilesAndSpacePresses)
{
    ASSERT_TRUE(TabTo("Profile1"));
    Type(Qt::Key_Down);
    EXPECT_EQ(Focused(), "Profile2");
    EXPECT_TRUE(Frame()->IsChecked("Profile2"));
    EXPECT_EQ(app->State.Profiles.ActiveProfile, 1);
    Type(Qt::Key_Up);
    EXPECT_EQ(app->State.Profiles.ActiveProfile, 0);

    // Space on a tab that is not the shown one is the same as a click on it.
    app->Pages.SwitchPage(PageFrame::ButtonPage);
    ASSERT_TRUE(TabTo("Button Page"));
    Frame()->SetKeyFocus("DPI Page");
    Type(Qt::Key_Space);
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage);
}

struct StepCase {
    std::string_view control;
    int key;
    int after;
};

TEST_F(KeyboardTest, ArrowsStepSlidersAndSpinBoxes)
{
    app->Pages.SwitchPage(PageFrame::AdvPage);
    TSkin* adv = Page(PageFrame::AdvPage);
    const StepCase cases[] = {
        {"Slider Pointer Speed", Qt::Key_End, 5},
        {"Slider Pointer Speed", Qt::Key_Home, -5},
        {"Slider Pointer Speed", Qt::Key_Right, -4},
        {"Slider Pointer Speed", Qt::Key_Up, -3},
        {"Slider Pointer Speed", Qt::Key_Down, -4},
        // Its values grow to the left: keys move the thumb, not the number.
        {"Slider Double Click Speed", Qt::Key_End, 0},
        {"Slider Double Click Speed", Qt::Key_Left, 1},
        {"Slider Double Click Speed", Qt::Key_Home, 10},
        {"Slider Double Click Speed", Qt::Key_Right, 9},
        {"Spin Pointer Speed", Qt::Key_Home, -5},
        {"Spin Pointer Speed", Qt::Key_Up, -4},
        {"Spin Pointer Speed", Qt::Key_Right, -3},
        {"Spin Pointer Speed", Qt::Key_Left, -4},
    };
    for (const StepCase& t : cases) {
        ASSERT_TRUE(TabTo(t.control)) << t.control;
        const TSkinButton* c = adv->FindControl(t.control);
        Type(t.key);
        EXPECT_EQ(c->Kind == ckSlider ? c->SliderValue : c->SpinValue, t.after) << t.control << ", key " << t.key;
    }
}

TEST_F(KeyboardTest, TheFocusRingShowsOnlyAfterTheKeyboardIsUsed)
{
    app->Pages.SwitchPage(PageFrame::ButtonPage);
    TSkin* frame = Frame();
    const SkinRect b = frame->FindControl("Save")->MainZone.Bounds;
    const QPoint edge(b.Left + 1, b.Top + b.Height() / 2);  // on the ring's left side
    const QColor accent(RedOf(kAccentColour), GreenOf(kAccentColour), BlueOf(kAccentColour));
    // The control's own pixels: the mouse elsewhere changes others.
    const auto save = [&] { return frame->WorkImage().copy(QRect(b.Left, b.Top, b.Width(), b.Height())); };
    const QImage before = save();
    ASSERT_NE(frame->WorkImage().pixelColor(edge), accent);

    // The focus there without a key: no ring.
    app->Window.FrameView().setFocus(Qt::OtherFocusReason);
    frame->SetKeyFocus("Save");
    EXPECT_EQ(save(), before);

    Type(Qt::Key_Tab);
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), "Save");
    EXPECT_EQ(frame->WorkImage().pixelColor(edge), accent) << "ringed after Tab";
    EXPECT_TRUE(KeyboardMode(app->Window));

    // The mouse is back: the ring goes, and the picture is as it was.
    const SkinRect p = frame->FindControl("Profile1")->MainZone.Bounds;
    QTest::mouseClick(&app->Window.FrameView(), Qt::LeftButton, {}, QPoint(p.Left + 5, p.Top + 5));
    EXPECT_FALSE(KeyboardMode(app->Window));
    EXPECT_EQ(save(), before);

    // A key brings it back; the focus leaving the surface takes it away.
    Type(Qt::Key_Tab);
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    const SkinRect f = frame->FindControl(Focused())->MainZone.Bounds;
    EXPECT_EQ(frame->WorkImage().pixelColor(QPoint(f.Left + 1, f.Top + f.Height() / 2)), accent) << Focused();
    ASSERT_TRUE(TabTo("Save"));
    app->Window.PageView(PageFrame::ButtonPage).setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(save(), before) << "the ring goes with the focus";
}

TEST_F(KeyboardTest, ScreenReadersHearWhereTheKeyboardIs)
{
    app->Pages.SwitchPage(PageFrame::ButtonPage);
    ASSERT_TRUE(TabTo("Btn4"));
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&app->Window.PageView(PageFrame::ButtonPage));
    QAccessibleInterface* focused = page->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->text(QAccessible::Name).startsWith("Button 4")) << focused->text(QAccessible::Name).toStdString();
    int focusedChildren = 0;
    for (int i = 0; i < page->childCount(); ++i)
        focusedChildren += page->child(i)->state().focused ? 1 : 0;
    EXPECT_EQ(focusedChildren, 1);
}

} // namespace
} // namespace halcyrix::test
