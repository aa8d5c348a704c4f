// Mouse events as the view gets them from the window system: the button
// state comes with each event, a release can be lost to the window system,
// the window may not be the active one, and the pointer's leaving is an event.

#include "skin/skin.h"

#include "skin/skin_image_view.h"
#include "support/skin_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

constexpr QPoint kButton(20, 20);
constexpr QPoint kBackground(190, 100);

class SkinViewInput : public testing::Test {
protected:
    SkinViewInput() : skin("1=Btn,10,10,40,20\n")
    {
        window.resize(200, 120);
        view = new SkinImageView(&window);  // owned by the window
        surface = std::make_unique<TSkin>(skin.Folder(), "skin.ini", 0, 0, &window, view,
                                          [this](TSkin&, TSkinButton& c) { fired.push_back(c.Name); });
        surface->PaintAll();
    }

    // Straight to the view, as the window system delivers it: the
    // application's own idea of the buttons (QGuiApplication::mouseButtons)
    // is never told.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
    }
    SkinColour At(QPoint p) const { return PixelAt(surface->WorkImage(), p.x(), p.y()); }

    SkinFixture skin;
    QWidget window;
    SkinImageView* view = nullptr;
    std::unique_ptr<TSkin> surface;
    std::vector<std::string> fired;
};

TEST_F(SkinViewInput, ButtonStateComesWithTheEventsInAWindowThatIsNotActive)
{
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    ASSERT_FALSE(window.isActiveWindow());
    Move(kButton);
    Press(kButton);
    EXPECT_EQ(At(kButton), ColourOf(SkinFixture::kDown));
    Release(kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
}

TEST_F(SkinViewInput, APressAfterALostReleaseIsAPressOfItsOwn)
{
    // The window system moved the window and kept the release.
    Press(kBackground);
    Move(kBackground + QPoint(-5, 0), Qt::LeftButton);
    Press(kButton);
    EXPECT_FALSE(surface->Dragging());
    Release(kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"}) << "the first click after the drag";
}

TEST_F(SkinViewInput, LeavingEndsTheHoverAndItsPolling)
{
    Move(kButton);
    ASSERT_EQ(At(kButton), ColourOf(SkinFixture::kOver));
    ASSERT_TRUE(surface->HoverTimerRunning());
    Leave();
    EXPECT_EQ(At(kButton), ColourOf(SkinFixture::kNormal));
    EXPECT_FALSE(surface->HoverTimerRunning()) << "nothing polls for a pointer that is elsewhere";
}

// The pointer comes in one jump (a warp, a tablet, a fast hand): the enter
// is the only event, and the control under it lights at once.
TEST_F(SkinViewInput, APointerThatArrivesWithoutMovingInsideLightsTheControlUnderIt)
{
    ASSERT_EQ(At(kButton), ColourOf(SkinFixture::kNormal));
    const QPointF local(kButton);
    QEnterEvent enter(local, local, QPointF(view->mapToGlobal(kButton)));
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(At(kButton), ColourOf(SkinFixture::kOver));
    EXPECT_TRUE(surface->HoverTimerRunning()) << "and leaving it is noticed as after a motion";
    EXPECT_TRUE(fired.empty());
}

// A press that left the view and comes back goes on to its click: the
// enter does not take it for a hover.
TEST_F(SkinViewInput, APressThatComesBackGoesOnToItsClick)
{
    const QPointF local(kButton);
    Press(kButton);
    Leave();
    QEnterEvent back(local, local, QPointF(view->mapToGlobal(kButton)));
    QApplication::sendEvent(view, &back);
    EXPECT_EQ(At(kButton), ColourOf(SkinFixture::kDown)) << "still pressed";
    EXPECT_TRUE(fired.empty());
    Release(kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
}

TEST_F(SkinViewInput, LeavingWhilePressedKeepsThePressUntilTheRelease)
{
    Move(kButton);
    Press(kButton);
    Leave();
    Move(kButton, Qt::LeftButton);
    Release(kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
}

TEST_F(SkinViewInput, ARightButtonPressKeepsTheLeftButtonsClick)
{
    Press(kButton);
    Send(QEvent::MouseButtonPress, kButton, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    Send(QEvent::MouseButtonRelease, kButton, Qt::RightButton, Qt::LeftButton);
    Release(kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
}

TEST(SkinViewActivation, OneClickIntoAnInactiveWindowActsAndActivatesIt)
{
    SkinFixture skin("1=Btn,10,10,40,20\n");
    QWidget window;
    auto* view = new SkinImageView(&window);  // owned by the window
    std::vector<std::string> fired;
    TSkin surface(skin.Folder(), "skin.ini", 0, 0, &window, view,
                  [&](TSkin&, TSkinButton& c) { fired.push_back(c.Name); });
    surface.PaintAll();
    window.show();
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        GTEST_SKIP() << "the platform does not activate windows";
    ASSERT_FALSE(window.isActiveWindow());

    QTest::mouseMove(view, kButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, kButton);
    EXPECT_EQ(fired, std::vector<std::string>{"Btn"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 2000));
}

} // namespace
} // namespace halcyrix::test
