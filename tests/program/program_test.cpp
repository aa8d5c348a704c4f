// The program built from its parts on an in-process controller, with the
// shipped skin, driven by clicks on its skinned controls.

#include "program/program.h"
#include "state/confirmed_apply.h"

#include "device/profile_commands.h"
#include "platform/ini_file.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "program/startup_failure.h"
#include "shell/status_notifier_item.h"
#include "skin/skin.h"
#include "state/settings_keys.h"
#include "support/expected_commands.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// Adds LinkedSkins to the shared program fixture for tests that swap a single skin file.
class ProgramTest : public ProgramFixture {
protected:
    // The program's skin folder made of links to the shipped skin's files,
    // so that a test can replace one of them.
    std::filesystem::path LinkedSkins()
    {
        const auto skins = setup.Folders.ExeFolder / "skins";
        // Clears the fixture's skins entry so that a real folder of links can take its place.
        std::filesystem::remove(skins);
        std::filesystem::create_directory(skins);
        // One link per shipped file lets a test drop a link and write its own file without
        // touching SKIN_FOLDER.
        for (const auto& entry : std::filesystem::directory_iterator(SKIN_FOLDER))
            std::filesystem::create_symlink(entry.path(), skins / entry.path().filename());
        return skins;
    }
};

// The tray's icon as a picture, to compare with the icon files.
QImage TrayPicture(TrayIcon& tray) { return tray.CurrentIcon().pixmap(16, 16).toImage(); }
QImage IconFilePicture(const std::filesystem::path& file)
{
    // Both the tray icon and the file are rendered at 16x16 so they compare as pictures.
    return QIcon(QString::fromStdString(file.string())).pixmap(16, 16).toImage();
}

TEST_F(ProgramTest, WithoutReceiverItWaitsInTheTray)
{
    Start();
    EXPECT_FALSE(app->Window.isVisible());
    // The configuration entry stays disabled until a receiver is plugged in.
    EXPECT_FALSE(app->Tray.ConfigAction().isEnabled());
    EXPECT_EQ(TrayPicture(app->Tray), IconFilePicture(setup.Folders.ExeFolder / "IconUnplug.ico"));
    Plug();
    EXPECT_EQ(TrayPicture(app->Tray), IconFilePicture(setup.Folders.ExeFolder / "Icon.ico"));
}

// Calls `seen` on each event of `type` that `object` gets.
class EventWatch : public QObject {
public:
    // The filter is installed at once, so it watches for the whole life of this object, and Qt
    // removes it when the object is destroyed.
    EventWatch(QObject& object, QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen))
    {
        object.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            seen_();
        // Returns false so the event still reaches its object; the watch only observes.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

// The tray asks the desktop over the bus and reads its icon files: a start
// that opens the window puts it up only once the window has been painted,
// a start that opens none at once.
TEST_F(ProgramTest, TheTrayComesAfterTheFirstPictureOfAWindowTheStartOpens)
{
    Plug();
    Start();
    ASSERT_TRUE(app->Window.isVisible());
    // Right after a start that opened the window, the tray is not up yet.
    EXPECT_FALSE(app->Tray.Shown());
    std::optional<bool> trayAtPaint;
    EventWatch paint(app->Window.FrameView(), QEvent::Paint, [&] {
        // Records the tray state at the first paint only; later paints are ignored.
        if (!trayAtPaint)
            trayAtPaint = app->Tray.Shown();
    });
    bool settled = false;
    // Settled marks the end of the start sequence, and pumping until then gives the tray time to
    // appear.
    QObject::connect(&app->Shell, &AppShell::Settled, [&] { settled = true; });
    ASSERT_TRUE(PumpUntil([&] { return settled; }));
    // The tray being absent at the first paint shows it waited for the window's picture.
    EXPECT_EQ(trayAtPaint, std::optional<bool>(false));
    EXPECT_TRUE(app->Tray.Shown());
    EXPECT_TRUE(app->Tray.ConfigAction().isEnabled());
    EXPECT_EQ(TrayPicture(app->Tray), IconFilePicture(setup.Folders.ExeFolder / "Icon.ico"));
}

TEST_F(ProgramTest, AStartThatOpensNoWindowPutsUpTheTrayAtOnce)
{
    // Two starts: with no receiver the window cannot open, and with Hide it is not asked to; in
    // both cases the tray must be up at once.
    for (const bool hidden : {false, true}) {
        if (app)
            app->Device.Stop();
        app.reset();
        if (hidden)
            Plug();
        Start(hidden ? StartMode::Hide : StartMode::Normal);
        EXPECT_FALSE(app->Window.isVisible());
        EXPECT_TRUE(app->Tray.Shown()) << (hidden ? "Hide" : "no receiver");
    }
}

// A click on the tray icon opens the window the way each tray reports it: a
// D-Bus tray's Activate arrives as Trigger, an XEmbed tray's as DoubleClick.
struct TrayClick {
    QSystemTrayIcon::ActivationReason Reason;
    bool Opens;
};

class TrayActivation : public ProgramFixture, public testing::WithParamInterface<TrayClick> {};

TEST_P(TrayActivation, OpensTheWindowOnlyOnAClick)
{
    // Started hidden and then plugged in, so only the activation can open the window.
    Start(StartMode::Hide);
    Plug();
    ASSERT_FALSE(app->Window.isVisible());
    app->Tray.Activate(GetParam().Reason);
    EXPECT_EQ(app->Window.isVisible(), GetParam().Opens);
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayActivation,
                         testing::Values(TrayClick{QSystemTrayIcon::Trigger, true},
                                         TrayClick{QSystemTrayIcon::DoubleClick, true},
                                         TrayClick{QSystemTrayIcon::MiddleClick, false},
                                         TrayClick{QSystemTrayIcon::Context, false},
                                         TrayClick{QSystemTrayIcon::Unknown, false}));

TEST_F(ProgramTest, TheTrayToolTipTellsTheReceiverTheBatteryAndTheProfileInUse)
{
    Start();
    EXPECT_EQ(app->Tray.ToolTip(), "HALCYRIX Wireless Gaming Mouse\nReceiver not plugged in");
    Plug();
    EXPECT_EQ(app->Tray.ToolTip(), "HALCYRIX Wireless Gaming Mouse\nConnected\nProfile in use: 1 (Default1)");
    // Language 2 is traditional Chinese; the checks that follow expect its text.
    app->Shell.ChangeLanguage(2);
    // TrayToolTip is called directly with battery 40, which appears as the percentage on the
    // connected line.
    EXPECT_EQ(TrayToolTip(2, true, 40), QString::fromUtf8("HALCYRIX Wireless Gaming Mouse\n已連線，電量 40%"));
    // A receiver that is there but held elsewhere is not called missing.
    EXPECT_EQ(TrayToolTip(0, false, -1, "it is in use by process 7 (halcyrix-mousectl)"),
              "HALCYRIX Wireless Gaming Mouse\nThe receiver cannot be opened: it is in use by process 7 (halcyrix-mousectl)");
    // The tray's own tooltip was rebuilt by ChangeLanguage itself, with no other event needed.
    EXPECT_EQ(app->Tray.ToolTip(), QString::fromUtf8("HALCYRIX Wireless Gaming Mouse\n已連線\n目前設定檔：1 (Default1)"))
        << "in the new language at once";
    // Apply (and OK) of another profile: named as soon as it is the one in use.
    app->State.Profiles.ActiveProfile = 2;
    // The tooltip names profile 3 right after the call, before the write has finished.
    app->Shell.ApplyProfile(false);
    EXPECT_TRUE(app->Tray.ToolTip().endsWith(QString::fromUtf8("目前設定檔：3 (Default3)"))) << app->Tray.ToolTip().toStdString();
    // Waits for the apply to end, then checks that the name is still there.
    ASSERT_TRUE(PumpUntil([&] { return !app->Window.InterfaceLockedNow(); }));
    EXPECT_TRUE(app->Tray.ToolTip().endsWith(QString::fromUtf8("目前設定檔：3 (Default3)")));
}

// Every picture of the icon files, each at its own size: trays pick the one
// for their slot and scale.
TEST(TrayIconFile, OffersEveryPictureAtItsOwnSize)
{
    // Each shipped icon file must hold three pictures, of 16, 32 and 48 pixels.
    for (const char* file : {PROGRAM_FOLDER "/Icon.ico", PROGRAM_FOLDER "/IconUnplug.ico"}) {
        const QIcon icon = LoadIconFile(QString::fromUtf8(file));
        QList<QSize> sizes = icon.availableSizes();
        // Sizes are sorted by width before the comparison, so the order availableSizes gives does
        // not matter.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}})) << file;
        const SniPixmapList pixmaps = SniPixmapsOf(icon);
        ASSERT_EQ(pixmaps.size(), 3) << file;
        for (const SniPixmap& pixmap : pixmaps)
            EXPECT_EQ(pixmap.Argb.size(), pixmap.Width * pixmap.Height * 4) << file;
        // With only a 16-pixel picture the 48-pixel one would be that picture scaled up, so the
        // two must differ.
        EXPECT_NE(icon.pixmap(48, 48).toImage(), icon.pixmap(16, 16).toImage().scaled(48, 48)) << "a picture of its own";
    }
}

TEST_F(ProgramTest, WithoutATrayClosingMinimisesTheWindow)
{
    // The fixture then reports a desktop with no tray.
    desktopHasTray = false;
    Start();
    Plug();
    ASSERT_TRUE(app->Window.isVisible());
    app->Shell.CloseMainWindow();
    EXPECT_TRUE(app->Window.isVisible()) << "nothing would bring a hidden window back";
    EXPECT_TRUE(app->Window.isMinimized());
    app->Shell.ShowMainWindow(true, false);
    EXPECT_FALSE(app->Window.isMinimized());
}

TEST_F(ProgramTest, WithATrayClosingHidesTheWindow)
{
    Start();
    Plug();
    app->Shell.CloseMainWindow();
    EXPECT_FALSE(app->Window.isVisible());
}

TEST_F(ProgramTest, TheWindowNeedsTheReceiver)
{
    Start();
    // Without a receiver, ShowMainWindow leaves the window hidden.
    app->Shell.ShowMainWindow(true, false);
    EXPECT_FALSE(app->Window.isVisible());
}

TEST_F(ProgramTest, TheFirstArrivalShowsTheButtonPageWithTheProfilesFromTheFiles)
{
    Start();
    // Another program changed profile 1 on disk meanwhile.
    ProfileSet changed;
    // A second ProfileSet plays the other program: it saves profile 1 with brightness 1 while this
    // one runs.
    LoadProfiles(changed, setup.Folders.ProfileFolder(), -1, 0, -1);
    changed.Table[0].Brightness = 1;
    ASSERT_TRUE(SaveProfiles(changed, setup.Folders.ProfileFolder(), 0));

    VirtualReceiver& receiver = Plug();
    EXPECT_TRUE(app->Window.isVisible());
    EXPECT_TRUE(app->Tray.ConfigAction().isEnabled());
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::ButtonPage);
    EXPECT_TRUE(app->Pages.Frame()->IsChecked("Button Page"));
    // The first arrival rereads the files, so the change made on disk shows up.
    EXPECT_EQ(app->State.Profiles.Table[0].Brightness, 1);

    // Unplugging hides the window and disables the tray entry.
    controller.Unplug(receiver);
    EXPECT_FALSE(app->Window.isVisible()) << "unplugging hides the window";
    EXPECT_FALSE(app->Tray.ConfigAction().isEnabled());
    Plug();
    EXPECT_FALSE(app->Window.isVisible()) << "later arrivals do not show it by themselves";
    app->Shell.ShowMainWindow(true, false);
    EXPECT_TRUE(app->Window.isVisible());
}

TEST_F(ProgramTest, StartedWithHideTheFirstArrivalShowsNothing)
{
    Start(StartMode::Hide);
    Plug();
    EXPECT_FALSE(app->Window.isVisible());
    EXPECT_TRUE(app->Tray.ConfigAction().isEnabled());
}

TEST(StartMode, ExactlyOneArgumentInItsExactCase)
{
    // Only exactly one extra argument spelled exactly Hide or Destroy counts; lowercase or a
    // second argument gives Normal.
    const std::pair<QStringList, StartMode> cases[] = {
        {{"p"}, StartMode::Normal},          {{"p", "Hide"}, StartMode::Hide},
        {{"p", "Destroy"}, StartMode::Destroy}, {{"p", "hide"}, StartMode::Normal},
        {{"p", "Hide", "Destroy"}, StartMode::Normal}, {{"p", "Destroy", "x"}, StartMode::Normal},
    };
    for (const auto& [arguments, mode] : cases)
        EXPECT_EQ(StartModeOf(arguments), mode) << arguments.join(' ').toStdString();
}

TEST_F(ProgramTest, TheLanguageFollowsTheDesktopUntilTheUserPicksOne)
{
    // With no saved language, a Hong Kong traditional-script locale selects the traditional
    // Chinese captions.
    setup.Locale = QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong);
    Start();
    EXPECT_EQ(app->Language.Current(), CaptionLanguage::TraditionalChinese);
    EXPECT_EQ(CaptionOf(app->Pages.Frame(), "Home Page"), QString::fromUtf8("首頁"));

    // Language 1 is simplified Chinese; the tray actions, frame captions and page captions all
    // follow it.
    app->Shell.ChangeLanguage(1);
    EXPECT_EQ(app->Tray.ConfigAction().text(), QString::fromUtf8("控制面板"));
    EXPECT_EQ(app->Tray.ExitAction().text(), QString::fromUtf8("离开"));
    EXPECT_EQ(CaptionOf(app->Pages.Frame(), "Home Page"), QString::fromUtf8("首页"));
    EXPECT_EQ(CaptionOf(app->Pages.Page(PageFrame::AdvPage), "ReportRateCaption"), QString::fromUtf8("鼠标回报率"));
    EXPECT_EQ(CaptionOf(app->Pages.Frame(), "Profile3"), QString::fromUtf8("模式 3"));
    QStringList items;
    for (const QAction* item : app->Pages.LanguageMenu().actions())
        items << item->text();
    EXPECT_EQ(items, (QStringList{"English", QString::fromUtf8("中文(简体)"), QString::fromUtf8("中文(繁體)")}))
        << "each language keeps its own name";
    // The choice is saved as its number under Setting/Language.
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "Language"), "1");

    // The same language again writes nothing.
    const std::string before = ReadText(setup.Folders.ConfigIni());
    // A marker line appended to config.ini reveals whether choosing the same language rewrites the
    // file.
    test::WriteText(setup.Folders.ConfigIni(), before + "; untouched\n");
    app->Shell.ChangeLanguage(1);
    EXPECT_EQ(ReadText(setup.Folders.ConfigIni()), before + "; untouched\n");
}

TEST_F(ProgramTest, TheLanguageMenuChangesTheLanguage)
{
    Start();
    Plug();
    Click(app->Pages.Frame(), "Language");
    QMenu& menu = app->Pages.LanguageMenu();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.actionGeometry(menu.actions()[0]).height(), 19);
    // The third entry is traditional Chinese.
    menu.actions()[2]->trigger();
    menu.hide();
    EXPECT_EQ(app->Language.Current(), CaptionLanguage::TraditionalChinese);
    EXPECT_EQ(CaptionOf(app->Pages.Frame(), "BUTTON_OK"), QString::fromUtf8("確定"));
}

TEST_F(ProgramTest, AProfileChosenOnTheFrameIsChosenEverywhere)
{
    Start();
    Plug();
    Click(app->Pages.Frame(), "Profile3");
    EXPECT_EQ(app->State.Profiles.ActiveProfile, 2);
    EXPECT_TRUE(app->Pages.Frame()->IsChecked("Profile3"));
    EXPECT_FALSE(app->Pages.Frame()->IsChecked("Profile1"));
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0) << "the mouse is not told until OK or Apply";
}

TEST_F(ProgramTest, TabsSwitchPages)
{
    Start();
    Plug();
    Click(app->Pages.Frame(), "ADV Page");
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::AdvPage);
    EXPECT_TRUE(app->Pages.Frame()->IsChecked("ADV Page"));
    EXPECT_FALSE(app->Pages.Frame()->IsChecked("Button Page"));
}

TEST_F(ProgramTest, ApplyWritesAndStaysOpenOkWritesAndHides)
{
    Start();
    VirtualReceiver& mouse = Plug();
    Click(app->Pages.Frame(), "Profile2");
    ASSERT_TRUE(ApplyAndWait());
    EXPECT_TRUE(app->Window.isVisible());
    // Apply records the chosen profile, index 1 for Profile2, both in memory and in config.ini.
    EXPECT_EQ(app->State.Settings.CurrentProfile, 1);
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "CurrentProfile"), "1");
    EXPECT_FALSE(mouse.Firmware().ReceivedCommands().empty());
    EXPECT_TRUE(warnings.empty());

    // OK does the same write and then hides the window, while the tray entry stays enabled.
    ASSERT_TRUE(ApplyAndWait("BUTTON_OK"));
    EXPECT_FALSE(app->Window.isVisible());
    EXPECT_TRUE(app->Tray.ConfigAction().isEnabled());
}

TEST_F(ProgramTest, CancelHidesAndReopeningShowsTheFiles)
{
    Start();
    VirtualReceiver& mouse = Plug();
    // An unsaved edit that Cancel must discard; reopening reloads the file's value.
    app->State.Profiles.Active().Brightness = 0;  // an edit on screen
    Click(app->Pages.Frame(), "BUTTON_CANCEL");
    EXPECT_FALSE(app->Window.isVisible());
    EXPECT_TRUE(mouse.Firmware().ReceivedCommands().empty()) << "nothing written";
    app->Shell.ShowMainWindow(true, false);
    EXPECT_EQ(app->State.Profiles.Active().Brightness, FactoryProfile(0).Brightness);
}

TEST_F(ProgramTest, AScriptsUseAppliesTheSavedProfileAlsoWhileTheWindowIsOpen)
{
    Start();
    VirtualReceiver& mouse = Plug();
    ASSERT_TRUE(app->Window.isVisible());
    // XOR with 1 always gives a value different from the file's, whatever that value is.
    app->State.Profiles.Table[2].Brightness ^= 1;  // an edit on screen, never applied
    std::optional<UseOutcome> outcome;
    app->Pages.SwitchPage(PageFrame::DpiPage);
    // The answer arrives later, through the callback.
    app->UseProfile(2, [&](const UseAnswer& o) { outcome = o.Outcome; });
    EXPECT_TRUE(app->Window.InterfaceLockedNow()) << "locked while it is written";
    ASSERT_TRUE(PumpUntil([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, UseOutcome::Applied);
    // Answered once the mouse confirmed it and took its report rate.
    std::vector<DeviceCommand> expected = FactoryProfileCommands(2);
    expected.push_back(ModeCommand(FactoryProfile(2), true));
    EXPECT_EQ(mouse.Firmware().ReceivedCommands(), expected) << "profile 3 as its file holds it";
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage) << "the window stays on its page";
    EXPECT_EQ(app->State.Settings.CurrentProfile, 2);
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "CurrentProfile"), "2");
    EXPECT_EQ(app->State.Profiles.ActiveProfile, 2) << "the open window shows it";
    // The unsaved brightness edit was replaced by the file's value.
    EXPECT_EQ(app->State.Profiles.Table[2].Brightness, FactoryProfile(2).Brightness);
    EXPECT_TRUE(app->Tray.ToolTip().contains("Profile in use: 3")) << app->Tray.ToolTip().toStdString();
    EXPECT_FALSE(app->Window.InterfaceLockedNow()) << "the window is unlocked again";
    EXPECT_TRUE(warnings.empty()) << "a script is answered, not the user";
}

// What keeps a script's use from writing anything, and what it is told.
struct UseRefusal {
    const char* Name;
    // Sets up the refusing state before UseProfile is called.
    std::function<void(ProgramFixture&, Program&, InProcessHidController&, VirtualReceiver&)> Make;
    UseOutcome Told;
};

void PrintTo(const UseRefusal& row, std::ostream* out) { *out << row.Name; }

// A use whose time runs out while the write is still being sent waits for
// the write to end: the window stays locked while the writer runs, and the
// answer is not taken for a write the mouse acknowledged whole before it was.
TEST_F(ProgramTest, AUseWhoseTimeRunsOutDuringTheWriteWaitsForTheWrite)
{
    Start();
    VirtualReceiver& mouse = Plug();
    mouse.SetAckLatency(20);  // 41 commands: well over the 200 ms below
    std::optional<UseAnswer> answer;
    bool runningAtAnswer = true;
    bool lockedAtAnswer = true;
    app->State.Profiles.ActiveProfile = 2;
    // The use gets 200 ms; the callback notes whether the writer was still running when the answer
    // came.
    ApplyAndConfirm(app->State, app->Device, app->Window, desktop, app->Shell, 200, {},
                    [&](const UseAnswer& a) {
                        runningAtAnswer = app->Device.Writer().Running();
                        answer = a;
                    });
    // At 300 ms the 200 ms limit has passed, while 41 commands at 20 ms each, about 820 ms, are
    // still being written.
    QTimer::singleShot(300, [&] { lockedAtAnswer = app->Window.InterfaceLockedNow(); });
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }, 15000));
    EXPECT_TRUE(lockedAtAnswer) << "still locked once the time ran out, while the write went on";
    EXPECT_FALSE(runningAtAnswer) << "answered only once the writer had ended";
    EXPECT_EQ(answer->Outcome, UseOutcome::NotConfirmed);
    // Not confirmed, yet every command of the first pass arrived, and no mode command followed it.
    EXPECT_EQ(mouse.Firmware().ReceivedCommands(), FactoryProfileCommands(2)) << "the whole first pass went out";
    EXPECT_FALSE(app->Window.InterfaceLockedNow());
}

class ProgramUseRefusal : public ProgramTest, public testing::WithParamInterface<UseRefusal> {};

TEST_P(ProgramUseRefusal, NothingIsWritten)
{
    Start();
    VirtualReceiver& mouse = Plug();
    // Kept as they come: the unplugged row takes the receiver away.
    std::vector<DeviceCommand> got = mouse.Firmware().ReceivedCommands();
    QObject::connect(&mouse, &VirtualReceiver::CommandReceived,
                     [&got](const DeviceCommand& command) { got.push_back(command); });
    GetParam().Make(*this, *app, controller, mouse);
    std::optional<UseOutcome> outcome;
    // Each refusal answers synchronously, so outcome is set before the next check.
    app->UseProfile(2, [&](const UseAnswer& o) { outcome = o.Outcome; });
    EXPECT_EQ(outcome, GetParam().Told) << "answered at once";
    // Gives any apply started by the setup, as in the AnApplyIsUnderWay row, time to end before
    // the checks.
    PumpUntil([&] { return !app->Shell.Applying(); });
    // The profile in use stays 0, since the use wrote nothing.
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0);
    // Profile 3's levels, in its own colour, are what only its write sends.
    const auto levels = FactoryProfileCommands(2);
    // The last six commands of profile 3's write must not appear as a run anywhere in what the
    // mouse received.
    EXPECT_EQ(std::search(got.begin(), got.end(), levels.end() - 6, levels.end()), got.end());
}

INSTANTIATE_TEST_SUITE_P(
    While, ProgramUseRefusal,
    testing::Values(
        UseRefusal{"ADialogIsOpen",
                   [](auto&, Program& p, auto&, auto&) {
                       // A plain dialog left open makes the program busy; it is closed and then
                       // deleted when the shell is destroyed.
                       auto* dialog = new QDialog(nullptr);
                       dialog->setAttribute(Qt::WA_DeleteOnClose);
                       QObject::connect(&p.Shell, &QObject::destroyed, dialog, &QDialog::close);
                       dialog->show();
                   },
                   UseOutcome::Busy},
        UseRefusal{"AnApplyIsUnderWay",
                   [](auto&, Program& p, auto&, auto&) { p.Shell.ApplyProfile(false); },
                   UseOutcome::Busy},
        UseRefusal{"TheReceiverIsUnplugged",
                   [](auto&, Program&, InProcessHidController& c, VirtualReceiver& r) { c.Unplug(r); },
                   UseOutcome::NoReceiver},
        UseRefusal{"ItsFileCannotBeRead",
                   [](auto&, Program& p, auto&, auto&) {
                       const auto file = ProfileFilePath(p.State.Folders.ProfileFolder(), 2);
                       std::filesystem::remove(file);
                       ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                   },
                   UseOutcome::Unreadable}),
    [](const testing::TestParamInfo<UseRefusal>& row) { return std::string(row.param.Name); });

TEST_F(ProgramTest, AnApplyTheMouseDidNotTakeIsToldOnce)
{
    Start();
    // With acknowledgements dropped the mouse never confirms, and the user gets exactly one
    // warning.
    Plug().DropAcknowledgements(-1);
    ASSERT_TRUE(ApplyAndWait());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("The mouse did not take the settings")) << warnings[0].toStdString();
    EXPECT_FALSE(app->Window.InterfaceLockedNow()) << "the window is unlocked again";
}

TEST_F(ProgramTest, QuittingDuringApplyEndsTheWriteWithoutABox)
{
    Start();
    VirtualReceiver& mouse = Plug();
    mouse.DropAcknowledgements(-1);
    Click(app->Pages.Frame(), "BUTTON_APPLY");
    ASSERT_TRUE(app->Shell.Applying());
    // What the program does when it is told to end (a signal, Destroy, the tray's Exit).
    app->Window.SetExiting();
    // Stopping the device ends the write at once.
    app->Device.Stop();
    EXPECT_FALSE(app->Shell.Applying()) << "the write ended at once";
    EXPECT_TRUE(warnings.empty()) << "nobody is left to answer a box";
    // The write got no further than its first command, which was never acknowledged.
    EXPECT_EQ(mouse.Firmware().ReceivedCommands().size(), 1u);
}

TEST_F(ProgramTest, WithoutTheFrameSkinThereIsNoWindow)
{
    // An empty skins folder holds no frame skin, so Build fails.
    std::filesystem::remove(setup.Folders.ExeFolder / "skins");
    std::filesystem::create_directory(setup.Folders.ExeFolder / "skins");
    Program program(setup, controller, desktop);
    EXPECT_FALSE(program.Build());
}

// A bitmap header that asks for more pixels than a skin picture may have.
std::vector<std::uint8_t> OversizedBitmap()
{
    // 54 bytes: the 14-byte file header and the 40-byte info header of a BMP, with no pixel data.
    std::vector<std::uint8_t> b(54, 0);
    const auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, 20000);  // width
    put(22, 20000);  // height
    // Planes, 1, in the low half and 24 bits per pixel in the high half of the same 32-bit word.
    put(26, 1 | (24 << 16));
    return b;
}

TEST_F(ProgramTest, AFramePictureRefusedForItsSizeIsNoSkin)
{
    // The shipped skin, but the frame's Normal look is too large to load.
    const auto skins = LinkedSkins();
    std::string config = ReadText(skins / "skin_config.ini");
    // The link is removed before writing, or the write would go through it into the shipped skin.
    std::filesystem::remove(skins / "skin_config.ini");
    const auto at = config.find("Normal=");
    ASSERT_NE(at, std::string::npos);
    // Replaces the first Normal= line from the key up to its newline.
    config.replace(at, config.find('\n', at) - at, "Normal=huge.bmp");
    WriteText(skins / "skin_config.ini", config);
    WriteBytes(skins / "huge.bmp", OversizedBitmap());

    Program program(setup, controller, desktop);
    EXPECT_FALSE(program.Build()) << "no invisible window";
    // The failure text names both the file and its 20000 x 20000 size.
    const StartupExit exit = NoSkinFailure(program.SkinFolder());
    EXPECT_EQ(exit.BoxText, "No Skin Files!!");
    EXPECT_NE(exit.Reason.find("huge.bmp"), std::string::npos) << exit.Reason;
    EXPECT_NE(exit.Reason.find("20000 x 20000"), std::string::npos) << exit.Reason;
}

// Started to the tray the frame is built only when the window opens, but a
// frame that could not be built is found at start all the same.
TEST_F(ProgramTest, AFrameThatCannotBeBuiltIsNoSkinAlsoWhenStartedToTheTray)
{
    const auto skins = LinkedSkins();
    const std::string config = ReadText(skins / "skin_config.ini");
    std::filesystem::remove(skins / "skin_config.ini");
    WriteBytes(skins / "huge.bmp", OversizedBitmap());
    // Each variant replaces one line of the shipped config, from its key to the end of that line.
    const auto replaced = [&config](const std::string& key, const std::string& line) {
        std::string changed = config;
        const auto at = changed.find(key);
        changed.replace(at, changed.find('\n', at) - at, line);
        return changed;
    };
    const std::pair<const char*, std::string> frames[] = {
        {"as shipped", config},
        {"a picture too large", replaced("Normal=", "Normal=huge.bmp")},
        {"a missing picture", replaced("Normal=", "Normal=gone.bmp")},
        {"no page place", replaced("=Page position,", "=Page elsewhere,")},
    };
    // Each config is tried for a normal start and for a start to the tray.
    for (const auto& [what, text] : frames) {
        std::filesystem::remove(skins / "skin_config.ini");
        WriteText(skins / "skin_config.ini", text);
        for (const StartMode mode : {StartMode::Normal, StartMode::Hide}) {
            setup.Mode = mode;
            Program program(setup, controller, desktop);
            // Only the shipped config builds, in both modes.
            EXPECT_EQ(program.Build(), text == config) << what << (mode == StartMode::Hide ? ", to the tray" : "");
            // A frame exists after Build only for a normal start; a start to the tray defers it
            // yet still rejects a bad config.
            EXPECT_EQ(program.Pages.BuiltFrame() != nullptr, text == config && mode == StartMode::Normal) << what;
        }
    }
}

// A missing or damaged icon file never leaves an empty place in the tray.
struct IconFileState {
    const char* what;
    void (*make)(const std::filesystem::path& file);
};

void PrintTo(const IconFileState& s, std::ostream* os) { *os << s.what; }

class DamagedIconFile : public ProgramTest, public testing::WithParamInterface<IconFileState> {
protected:
    // True when every pixel is fully transparent, which would leave a blank place in the tray.
    static bool Empty(const QImage& picture)
    {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) != 0)
                    return false;
        return true;
    }
};

TEST_P(DamagedIconFile, TheTrayKeepsAnIcon)
{
    const auto connected = setup.Folders.ExeFolder / "Icon.ico";
    const auto unplugged = setup.Folders.ExeFolder / "IconUnplug.ico";
    const QImage unpluggedPicture = IconFilePicture(unplugged);
    for (const auto& file : {connected, unplugged}) {
        std::filesystem::remove(file);
        GetParam().make(file);
    }
    Start();
    const QImage shownUnplugged = TrayPicture(app->Tray);
    EXPECT_FALSE(Empty(shownUnplugged)) << "before the receiver";
    Plug();
    const QImage shownConnected = TrayPicture(app->Tray);
    EXPECT_FALSE(Empty(shownConnected)) << "with the receiver";
    // Plugging in does not switch to a broken connected icon; the picture stays the one shown
    // before.
    EXPECT_EQ(shownConnected, shownUnplugged) << "the unplugged state keeps the icon it had";
}

INSTANTIATE_TEST_SUITE_P(
    States, DamagedIconFile,
    testing::Values(IconFileState{"missing", [](const std::filesystem::path&) {}},
                    IconFileState{"garbage", [](const std::filesystem::path& f) { WriteText(f, "not an icon"); }},
                    IconFileState{"empty", [](const std::filesystem::path& f) { WriteText(f, ""); }},
                    IconFileState{"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
                    IconFileState{"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }}),
    [](const testing::TestParamInfo<IconFileState>& param) { return std::string(param.param.what); });

TEST(TrayIconFile, IsDecodedWhenReadAndRefusedWhenNoIcon)
{
    EXPECT_FALSE(LoadIconFile(QStringLiteral(PROGRAM_FOLDER "/Icon.ico")).isNull());
    EXPECT_TRUE(LoadIconFile(QStringLiteral(PROGRAM_FOLDER "/missing.ico")).isNull());
    const std::uint8_t garbage[] = {0, 0, 1, 0, 9, 9, 9};
    EXPECT_TRUE(IconOfBytes(garbage).isNull());
}

TEST_F(ProgramTest, OnlyAMissingUnpluggedIconShowsTheConnectedOneInItsPlace)
{
    // With only the unplugged icon missing, the connected icon stands in before the receiver
    // arrives.
    std::filesystem::remove(setup.Folders.ExeFolder / "IconUnplug.ico");
    Start();
    EXPECT_EQ(TrayPicture(app->Tray), IconFilePicture(setup.Folders.ExeFolder / "Icon.ico"));
}

TEST_F(ProgramTest, DamagedFilesAreToldOnceWhenTheWindowFirstOpens)
{
    const auto folder = setup.Folders.ProfileFolder();
    std::filesystem::create_directories(folder);
    // Both damaged files are moved aside as .bad at start and give two notice lines.
    WriteText(folder / "Default3.pro", "damaged");
    WriteText(folder / "macro.mlb", "damaged too");
    Start();
    EXPECT_TRUE(std::filesystem::exists(folder / "Default3.pro.bad"));
    EXPECT_TRUE(std::filesystem::exists(folder / "macro.mlb.bad"));
    ASSERT_EQ(app->Notices.Lines().size(), 2u);
    EXPECT_NE(app->Notices.Lines()[0].find("Default3.pro.bad"), std::string::npos) << app->Notices.Lines()[0];
    // Pumping 50 ms with a condition that never holds gives a queued box the chance to appear.
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(dialogs.messages.empty()) << "nothing over an empty desktop while the program waits in the tray";

    Plug();
    // The notice appears once the window opens at the first arrival.
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.messages.empty(); }, 2000));
    const QString text = dialogs.messages[0].Text;
    EXPECT_TRUE(text.contains("Default3.pro.bad") && text.contains("macro.mlb.bad")) << text.toStdString();
    EXPECT_EQ(dialogs.messages[0].SkinFile, "skin_message_hint.ini");

    // Closing and reopening the window must not show the box again.
    app->Shell.CloseMainWindow();
    app->Shell.ShowMainWindow(true, false);
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(dialogs.messages.size(), 1u) << "once";
}

TEST_F(ProgramTest, AStartWithSoundFilesTellsNothing)
{
    Start();
    // With intact files there are no notices and no box.
    EXPECT_TRUE(app->Notices.Empty());
    Plug();
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ProgramTest, UnreadableSettingsAreToldAndLeftAlone)
{
    // Neither FIFO can be read as a regular file; each gets its own notice line, and one message
    // lists both.
    ASSERT_EQ(::mkfifo(setup.Folders.ConfigIni().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(setup.Folders.CurrentDpiIni().c_str(), 0600), 0);
    Start();
    ASSERT_EQ(app->Notices.Lines().size(), 2u);
    EXPECT_NE(app->Notices.Lines()[0].find("config.ini is not a regular file"), std::string::npos);
    EXPECT_NE(app->Notices.Lines()[1].find("currentDpi.ini is not a regular file"), std::string::npos);
    EXPECT_TRUE(app->Notices.MessageText(0).contains("config.ini, currentDpi.ini"))
        << app->Notices.MessageText(0).toStdString();
    // The FIFO is left in place, not replaced.
    EXPECT_TRUE(std::filesystem::is_fifo(setup.Folders.ConfigIni()));
}

TEST_F(ProgramTest, ApplyLeavesAProfileThatCouldNotBeReadAndSaysSo)
{
    const auto file = ProfileFilePath(setup.Folders.ProfileFolder(), 2);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // unreadable, whoever runs the test
    Start();
    Plug();
    // Readable by the time of the Apply; the program never saw it.
    std::filesystem::remove(file);
    ProfileRecord mine = FactoryProfile(2);
    mine.Brightness = 1;
    // A valid checksum makes this a readable file that the program never loaded.
    mine.Checksum = ProfileChecksum(mine);
    const auto bytes = BytesOf(mine);
    WriteBytes(file, {bytes.begin(), bytes.end()});

    ASSERT_TRUE(ApplyAndWait());
    EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>(bytes.begin(), bytes.end())) << "not written over";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("Default3.pro")) << warnings[0].toStdString();
    EXPECT_FALSE(warnings[0].contains("could not be saved")) << "the other files were";
}

TEST_F(ProgramTest, TheBatteryOnTheFrameFollowsTheMouse)
{
    Start();
    VirtualReceiver& mouse = Plug();
    EXPECT_EQ(app->Pages.Frame()->FindControl("Battery")->LevelValue, -1);
    // The report's second byte, 230, becomes the battery control's level, which is -1 before any
    // report.
    mouse.SendInputReport({0x75, 230, 0, 0, 0});
    EXPECT_EQ(app->Pages.Frame()->FindControl("Battery")->LevelValue, 230);
}

} // namespace
} // namespace halcyrix::test
