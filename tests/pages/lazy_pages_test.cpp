// Pages are built the first time they are shown or asked for: one built late
// looks and behaves as one built at start, and what reaches the built pages
// passes the others by.

#include "skin/skin.h"
#include "support/program_fixture.h"
#include "texts/interface_language.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QScreen>

#include <filesystem>
#include <vector>

namespace halcyrix::test {
namespace {

constexpr int kPages = MainWindow::kPageCount;

// What a surface shows and holds: its picture and its controls' states.
struct ControlState {
    std::string Name;
    QString Caption, AccessibleName;
    bool Enabled, Visible, Checked;
    SkinColour Swatch;
    int Spin, Slider, Level;
    bool operator==(const ControlState&) const = default;
};
struct SurfaceState {
    QImage Work;
    std::vector<ControlState> Controls;
};

SurfaceState StateOf(const TSkin& surface)
{
    SurfaceState state{surface.WorkImage().copy(), {}};
    for (const auto& c : surface.Controls())
        state.Controls.push_back({c->Name, c->Caption, c->AccessibleName, c->Enabled, c->Visible, c->Checked,
                                  c->SwatchColour, c->SpinValue, c->SliderValue, c->LevelValue});
    return state;
}

// What happens before the pages are looked at.
struct Changes {
    const char* what;
    int language;  // negative: kept
    int profile;   // negative: kept
    bool indicator;
};

class LazyPagesTest : public ProgramFixture, public testing::WithParamInterface<Changes> {
protected:
    void Make(const Changes& c)
    {
        if (c.language >= 0)
            app->Shell.ChangeLanguage(c.language);
        if (c.profile >= 0)
            app->Pages.SelectProfile(c.profile);
        if (c.indicator) {
            app->State.Settings.DpiIndicator = app->State.Settings.DpiIndicator > 0 ? 0 : 1;
            app->Pages.RefreshPages();
        }
    }

    std::vector<SurfaceState> Surfaces()
    {
        std::vector<SurfaceState> states{StateOf(*Frame())};
        for (int page = 0; page < kPages; ++page)
            states.push_back(StateOf(*Page(page)));
        return states;
    }

    // All pages built before the captions reach them, as the program once did.
    void StartBuildingEveryPage()
    {
        app = std::make_unique<Program>(setup, controller, desktop);
        app->Tray.AssumeTray(desktopHasTray);
        ASSERT_TRUE(app->Build());
        for (int page = 0; page < kPages; ++page)
            ASSERT_NE(Page(page), nullptr);
        app->Pages.SetDialogs(dialogs);
        app->Start();
    }

    // The next start finds the data folder as the first did.
    void Restart()
    {
        app->Device.Stop();
        app.reset();
        std::filesystem::remove_all(setup.Folders.DataFolder);
        std::filesystem::create_directories(setup.Folders.DataFolder);
    }
};

TEST_P(LazyPagesTest, APageBuiltLateShowsWhatOneBuiltAtStartShows)
{
    StartBuildingEveryPage();
    Make(GetParam());
    const std::vector<SurfaceState> eager = Surfaces();

    Restart();
    Start(StartMode::Hide);
    for (int page = 0; page < kPages; ++page)
        ASSERT_EQ(app->Pages.BuiltPage(page), nullptr) << "page " << page;
    Make(GetParam());
    const std::vector<SurfaceState> late = Surfaces();

    ASSERT_EQ(late.size(), eager.size());
    for (std::size_t i = 0; i < late.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "surface " << i << " (0: the frame)");
        EXPECT_TRUE(late[i].Work == eager[i].Work);
        ASSERT_EQ(late[i].Controls.size(), eager[i].Controls.size());
        for (std::size_t k = 0; k < late[i].Controls.size(); ++k)
            EXPECT_TRUE(late[i].Controls[k] == eager[i].Controls[k]) << late[i].Controls[k].Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, LazyPagesTest,
                         testing::Values(Changes{"nothing", -1, -1, false}, Changes{"language", 1, -1, false},
                                         Changes{"profile", -1, 3, false}, Changes{"indicator", -1, -1, true},
                                         Changes{"all", 2, 2, true}),
                         [](const testing::TestParamInfo<Changes>& param) { return std::string(param.param.what); });

class PagesToTheTray : public ProgramFixture {};

TEST_F(PagesToTheTray, NoPageIsBuiltUntilTheWindowOpensAndThenOnlyTheShownOne)
{
    Start(StartMode::Hide);
    Plug();
    ASSERT_FALSE(app->Window.isVisible());
    // Everything that reaches the pages while the window is in the tray.
    app->Shell.ChangeLanguage(1);
    app->Pages.SelectProfile(1);
    app->Pages.RefreshPages();
    app->Pages.RefreshBattery();
    app->Pages.ReloadPages();
    app->Pages.MouseLeave();
    for (int page = 0; page < kPages; ++page)
        EXPECT_EQ(app->Pages.BuiltPage(page), nullptr) << "page " << page;
    EXPECT_EQ(app->Pages.BuiltFrame(), nullptr) << "nor the frame";

    app->Shell.ShowMainWindow(true, false);
    ASSERT_TRUE(app->Window.isVisible());
    TSkin* frame = app->Pages.BuiltFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app->Window.size(), frame->WorkImage().deviceIndependentSize().toSize());
    EXPECT_EQ(app->Window.geometry().center(), app->Window.screen()->availableGeometry().center())
        << "placed as a window built at start is";
    // The profiles are read again as the window opens.
    EXPECT_TRUE(frame->IsChecked("Profile" + std::to_string(app->State.Profiles.ActiveProfile + 1)));
    EXPECT_TRUE(frame->IsChecked("Button Page"));
    EXPECT_EQ(frame->FindControl("Button Page")->Caption,
              InterfaceLanguage::TextIn(static_cast<CaptionLanguage>(1), 114));
    for (int page = 0; page < kPages; ++page) {
        EXPECT_EQ(app->Pages.BuiltPage(page) != nullptr, page == PageFrame::ButtonPage) << "page " << page;
        EXPECT_EQ(app->Window.PageView(page).isVisible(), page == PageFrame::ButtonPage) << "page " << page;
    }
    TSkin* buttons = app->Pages.BuiltPage(PageFrame::ButtonPage);
    EXPECT_EQ(buttons->FindControl("Macro Edit")->Caption, InterfaceLanguage::TextIn(static_cast<CaptionLanguage>(1), 116))
        << "the page opens in the language chosen while it was not built";

    Click(Frame(), "DPI Page");
    EXPECT_NE(app->Pages.BuiltPage(PageFrame::DpiPage), nullptr) << "a tab builds its page";
    EXPECT_EQ(app->Pages.BuiltPage(PageFrame::HomePage), nullptr);
}

// What waits for the window to be on screen (the icon theme's lookup) is
// told once, after the first painting, and not before the window shows.
TEST_F(PagesToTheTray, TheWindowSaysOnceThatItWasFirstPainted)
{
    Start(StartMode::Hide);
    Plug();
    QSignalSpy painted(&app->Window, &MainWindow::Painted);
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.count(), 0) << "hidden";

    app->Shell.ShowMainWindow(true, false);
    EXPECT_TRUE(painted.wait(5000));
    app->Window.hide();
    app->Shell.ShowMainWindow(true, false);
    app->Window.FrameView().repaint();
    QTest::qWait(50);
    EXPECT_EQ(painted.count(), 1);
}

} // namespace
} // namespace halcyrix::test
