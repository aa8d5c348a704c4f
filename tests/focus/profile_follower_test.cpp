// The program follows the program in front: a fake desktop reports active
// windows, the in-process mouse shows what was written.

#include "program/program.h"
#include "shell/desktop_notifier.h"

#include "platform/ini_file.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "state/settings_keys.h"
#include "support/expected_commands.h"
#include "support/program_fixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// The desktop as the test tells it.
class FakeActiveWindowSource final : public ActiveWindowSource {
public:
    // Reports itself available, so the follower uses this source; no real desktop is asked
    // anything.
    bool Available() const override { return true; }
    // The signal is emitted at once, inside this call, so the follower sees the window before
    // Activate returns and its settling time starts here.
    void Activate(const WindowIdentity& window) { emit ActiveWindowChanged(window); }
};

// The tests expect kGame to select the profile linked to ".../Games/Game.exe" even though its path
// is the wine preloader, so the names after the path take part in the match; kEditor and kTerminal
// are linked to nothing unless a test saves a link.
const WindowIdentity kEditor{"/usr/bin/editor", {"editor", "Editor"}};
const WindowIdentity kGame{"/usr/lib/wine/wine64-preloader", {"game.exe", "Wine"}};
const WindowIdentity kShooter{"/opt/shooter/shooter", {"shooter"}};
const WindowIdentity kTerminal{"/usr/bin/terminal", {"terminal"}};

// Whether `expected` came in one piece among the commands (the writer's
// resends of an unconfirmed write may come before or after).
bool CameInOnePiece(const std::vector<DeviceCommand>& written, const std::vector<DeviceCommand>& expected)
{
    // std::search looks for expected as one unbroken run: with written [resend, A, B, C, resend]
    // and expected [A, B, C] this is true, with [A, resend, B, C] it is false.
    return std::search(written.begin(), written.end(), expected.begin(), expected.end()) != written.end();
}

// Whether a profile was written: only a write sends the button stream, the
// writer's resends carry the mode and the levels alone.
bool HasProfileWrite(const std::vector<DeviceCommand>& written)
{
    // Only the first byte of each command is looked at; one command with any of the three button
    // codes is enough.
    return std::any_of(written.begin(), written.end(), [](const DeviceCommand& c) {
        return c[0] == kButtonChunkCommand || c[0] == kButtonStreamEndCommand || c[0] == kButtonDirectCommand;
    });
}

// SetUp runs before each test calls StartHidden, so the program always starts with these links
// already in the profile files.
class ProfileFollowerTest : public ProgramFixture {
protected:
    // Profile 3 links the game, profile 5 the shooter, in their files.
    void SetUp() override
    {
        // Table indices are zero-based while the user sees numbers from 1: index 2 is shown as
        // profile 3, so the tooltip reads "Profile in use: 3" once CurrentProfile is 2.
        ProfileSet saved;
        LoadProfiles(saved, setup.Folders.ProfileFolder(), -1, 0, -1);
        saved.Table[2].LinkedExePath.setText(u"/home/u/.wine/drive_c/Games/Game.exe");
        saved.Table[4].LinkedExePath.setText(u"/opt/shooter/shooter");
        // ASSERT ends the test at once if the links cannot be saved, since every switch below
        // depends on them.
        ASSERT_TRUE(SaveProfiles(saved, setup.Folders.ProfileFolder(), -1));
    }

    void StartHidden()
    {
        Start(StartMode::Hide);
        // The fake source goes in after Start, and the receiver is plugged after that, so the
        // follower already has its source when the mouse appears.
        auto source = std::make_unique<FakeActiveWindowSource>();
        desktopWindows = source.get();
        app->Follower.SetSource(std::move(source));
        PlugAgain();
        // Whatever plugging the receiver wrote is dropped, so each test counts only the commands
        // its own steps cause.
        written.clear();
    }

public:
    // A receiver plugged in, its commands collected from now on.
    void PlugAgain()
    {
        // Each call plugs a new receiver and replaces the pointer; the lambda captures the fixture
        // and appends every command that receiver gets.
        receiver = &Plug();
        QObject::connect(receiver, &VirtualReceiver::CommandReceived,
                         [this](const DeviceCommand& command) { written.push_back(command); });
        // Lets any write that plugging starts run to its end before the caller looks at the
        // commands.
        Settle();
    }
    // A dialog of the program's own, closed with the test at the latest.
    void OpenDialog()
    {
        // With no parent the dialog is a window of its own; WA_DeleteOnClose deletes it on close,
        // and the QPointer then reads null.
        dialog = new QDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the dialog when the shell is destroyed makes sure no dialog outlives the program
        // under test.
        QObject::connect(&app->Shell, &QObject::destroyed, dialog, &QDialog::close);
        dialog->show();
    }
    // halcyrix-mousectl use N, as the running program takes it; true when applied.
    bool Use(int profile)
    {
        std::optional<UseOutcome> outcome;
        // The callback fills outcome; UseProfile may answer later, so the result is read only
        // after pumping events.
        app->UseProfile(profile, [&outcome](const UseAnswer& answer) { outcome = answer.Outcome; });
        // The && short-circuits: on an 8000 ms timeout the empty optional is never dereferenced.
        return PumpUntil([&] { return outcome.has_value(); }, 8000) && *outcome == UseOutcome::Applied;
    }
    bool WroteProfile(int profile) const
    {
        // Both the exact run of the profile's factory commands and the program's own
        // CurrentProfile must match.
        return CameInOnePiece(written, FactoryProfileCommands(profile))
            && app->State.Settings.CurrentProfile == profile;
    }

protected:

    // Events for as long as a switch could take to start and end.
    static void Settle() { PumpUntil([] { return false; }, ProfileFollower::kSettleMs + 300); }

    // The window comes to the front and stays there; true when the mouse then got `profile`.
    bool Switches(const WindowIdentity& window, int profile)
    {
        // Cleared first so only this activation's commands count; Settle after the match lets the
        // write finish, so its trailing commands do not land in the next check.
        written.clear();
        desktopWindows->Activate(window);
        const bool got = PumpUntil([&] { return CameInOnePiece(written, FactoryProfileCommands(profile)); }, 3000);
        Settle();
        return got && app->State.Settings.CurrentProfile == profile;
    }
    // The window comes to the front and stays there; true when nothing was written.
    bool WritesNothing(const WindowIdentity& window)
    {
        written.clear();
        // The profile before activation is kept, so the check also catches a switch that changed
        // the setting without writing buttons; resends alone are allowed.
        const int before = app->State.Settings.CurrentProfile;
        desktopWindows->Activate(window);
        Settle();
        return !HasProfileWrite(written) && app->State.Settings.CurrentProfile == before;
    }

public:
    using ProgramFixture::app;
    using ProgramFixture::controller;
    FakeActiveWindowSource* desktopWindows = nullptr;
    VirtualReceiver* receiver = nullptr;
    QPointer<QDialog> dialog;
    std::vector<DeviceCommand> written;
};

TEST_F(ProfileFollowerTest, TheLinkedProfileFollowsItsProgramAndTheFormerOneReturns)
{
    StartHidden();
    EXPECT_TRUE(Switches(kGame, 2));
    // The configuration file holds the zero-based index "2", while the tooltip shows 3.
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "CurrentProfile"), "2");
    EXPECT_TRUE(app->Tray.ToolTip().contains("Profile in use: 3")) << app->Tray.ToolTip().toStdString();
    EXPECT_TRUE(Switches(kShooter, 4)) << "from one linked program to another";
    // The editor is linked to nothing, so the profile in use before the game (index 0) returns,
    // even after passing through the shooter's profile.
    EXPECT_TRUE(Switches(kEditor, 0)) << "back to the profile in use before the first switch";
    EXPECT_TRUE(app->Tray.ToolTip().contains("Profile in use: 1"));
    EXPECT_TRUE(WritesNothing(kTerminal)) << "no program linked, nothing to return to";
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ProfileFollowerTest, AWindowMustStayInFrontForTheWholeSettlingTime)
{
    StartHidden();
    QElapsedTimer clock;
    clock.start();
    // The game leaves the front before its time is up (no wait here: on a
    // loaded machine any wait could outlast the settling time).
    desktopWindows->Activate(kGame);
    // A single processEvents instead of a wait keeps the game in front for far less than the
    // settling time, even on a slow machine.
    QCoreApplication::processEvents();
    EXPECT_FALSE(HasProfileWrite(written));
    desktopWindows->Activate(kEditor);
    Settle();
    EXPECT_FALSE(HasProfileWrite(written)) << "the game left the front before it settled";
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0);

    desktopWindows->Activate(kGame);
    clock.restart();
    ASSERT_TRUE(PumpUntil([&] { return HasProfileWrite(written); }, 3000));
    // At least kSettleMs passed since the second activation, so the timer restarted when the game
    // came back rather than counting from its first visit.
    EXPECT_GE(clock.elapsed(), ProfileFollower::kSettleMs);
}

TEST_F(ProfileFollowerTest, TheProfileInUseIsNotWrittenAgain)
{
    StartHidden();
    ASSERT_TRUE(Switches(kGame, 2));
    EXPECT_TRUE(WritesNothing(kGame)) << "the same window again";
    // A different path and an upper-case name still count as the game, and as its profile is in
    // use nothing is written.
    EXPECT_TRUE(WritesNothing({"/usr/lib/wine/wine64", {"GAME.EXE"}})) << "another window of the same program";
}

TEST_F(ProfileFollowerTest, TheProfileIsWrittenAsItsFileHoldsIt)
{
    StartHidden();
    // An edit the user cancelled: still in memory, never applied.
    app->State.Profiles.Table[2].Brightness ^= 1;
    app->State.Profiles.Table[2].LinkedExePath.setText(u"");
    EXPECT_TRUE(Switches(kGame, 2));
    ProfileSet saved;
    LoadProfiles(saved, setup.Folders.ProfileFolder(), -1, 0, -1);
    // After the switch the whole table in memory equals the files, so the unsaved edit is gone.
    EXPECT_EQ(app->State.Profiles.Table, saved.Table);
}

TEST_F(ProfileFollowerTest, ALinkMadeWhileTheProgramRunsIsFollowedOnceSaved)
{
    StartHidden();
    ProfileSet saved;
    LoadProfiles(saved, setup.Folders.ProfileFolder(), -1, 0, -1);
    saved.Table[1].LinkedExePath.setText(u"/usr/bin/terminal");
    ASSERT_TRUE(SaveProfiles(saved, setup.Folders.ProfileFolder(), 1));
    EXPECT_TRUE(Switches(kTerminal, 1));
}

// One way the program holds switches back: Make starts the hold, Release ends it.
struct Hold {
    const char* Name;
    std::function<void(ProfileFollowerTest&)> Make;
    // Ends the hold as the user or the desktop does; none: the hold is the user's wish.
    std::function<void(ProfileFollowerTest&)> Release;
};

// Lets googletest print a parameter by its name instead of its bytes.
void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.Name; }

const Hold kWindowOpen{"TheMainWindowIsOpen", [](auto& t) { t.app->Shell.ShowMainWindow(true, false); },
                       [](auto& t) { t.app->Shell.CloseMainWindow(); }};
const Hold kDialogOpen{"ADialogIsOpen", [](auto& t) { t.OpenDialog(); }, [](auto& t) { t.dialog->close(); }};
// Release plugs a new receiver, which also replaces the receiver pointer and goes on collecting
// commands.
const Hold kUnplugged{"TheReceiverIsUnplugged", [](auto& t) { t.controller.Unplug(*t.receiver); },
                      [](auto& t) { t.PlugAgain(); }};
// The item starts checked, so one trigger unchecks it; with no Release this hold is left out of
// ProfileFollowerHeldBack, whose tests call Release.
const Hold kTrayItemUnchecked{"TheTrayItemIsUnchecked", [](auto& t) { t.app->Tray.FollowAction().trigger(); }, {}};

class ProfileFollowerHold : public ProfileFollowerTest, public testing::WithParamInterface<Hold> {};

TEST_P(ProfileFollowerHold, NothingIsSwitched)
{
    StartHidden();
    GetParam().Make(*this);
    written.clear();
    // Counting Switched signals shows that no switch even started, not only that none reached the
    // mouse.
    QSignalSpy switches(&app->Follower, &ProfileFollower::Switched);
    desktopWindows->Activate(kGame);
    Settle();
    EXPECT_FALSE(HasProfileWrite(written));
    EXPECT_EQ(switches.size(), 0);
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0);
}

// The name generator gives tests names such as
// While/ProfileFollowerHold.NothingIsSwitched/TheMainWindowIsOpen.
INSTANTIATE_TEST_SUITE_P(While, ProfileFollowerHold,
                         testing::Values(kWindowOpen, kDialogOpen, kUnplugged, kTrayItemUnchecked),
                         [](const testing::TestParamInfo<Hold>& row) { return std::string(row.param.Name); });

// A fixture of its own, so its tests get only the holds that have a Release.
class ProfileFollowerHeldBack : public ProfileFollowerHold {};

TEST_P(ProfileFollowerHeldBack, TheWindowInFrontIsFollowedOnceTheHoldEnds)
{
    StartHidden();
    GetParam().Make(*this);
    desktopWindows->Activate(kGame);
    Settle();
    ASSERT_FALSE(HasProfileWrite(written));
    GetParam().Release(*this);
    // Releasing may itself take time, such as plugging a receiver again, so this waits up to 5000
    // ms instead of one settling time.
    EXPECT_TRUE(PumpUntil([&] { return WroteProfile(2); }, 5000));
    Settle();
    EXPECT_TRUE(WritesNothing(kGame)) << "the held-back switch is made once";
    EXPECT_TRUE(Switches(kEditor, 0)) << "and the former profile returns as after any switch";
}

TEST_P(ProfileFollowerHeldBack, OnlyAHeldBackSwitchIsMadeWhenTheHoldEnds)
{
    StartHidden();
    desktopWindows->Activate(kGame);
    ASSERT_TRUE(PumpUntil([&] { return WroteProfile(2); }, 5000));
    Settle();
    // The user's own choice of index 0 comes after the game's profile was written, while the game
    // is still in front.
    ASSERT_TRUE(Use(0));
    GetParam().Make(*this);
    // Cleared before the release, so a receiver plugged again by kUnplugged adds only what it gets
    // after release.
    written.clear();
    GetParam().Release(*this);
    Settle();
    EXPECT_FALSE(HasProfileWrite(written)) << "the game is still in front, but the user chose profile 1 since";
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0);
}

INSTANTIATE_TEST_SUITE_P(While, ProfileFollowerHeldBack, testing::Values(kWindowOpen, kDialogOpen, kUnplugged),
                         [](const testing::TestParamInfo<Hold>& row) { return std::string(row.param.Name); });

TEST_F(ProfileFollowerTest, AWindowThatComesToTheFrontDuringAWriteIsFollowedWhenTheWriteEnds)
{
    StartHidden();
    receiver->SetAckLatency(40);  // a write of a profile takes well over the settling time
    desktopWindows->Activate(kShooter);
    // Waits until a write is under way, so the game comes to the front in the middle of the
    // shooter's write.
    ASSERT_TRUE(PumpUntil([&] { return app->Shell.Applying(); }, 5000));
    desktopWindows->Activate(kGame);
    ASSERT_TRUE(PumpUntil([&] { return WroteProfile(2); }, 15000));
    const auto shooter = FactoryProfileCommands(4), game = FactoryProfileCommands(2);
    // If the shooter's run were missing its search would return end, which is never less, so the
    // check fails; the game's run was asserted above.
    EXPECT_LT(std::search(written.begin(), written.end(), shooter.begin(), shooter.end()),
              std::search(written.begin(), written.end(), game.begin(), game.end()))
        << "the shooter's profile, then the game's";
}

TEST_F(ProfileFollowerTest, AChoiceTheUserMadeWhileTheWindowWasOpenWins)
{
    StartHidden();
    app->Shell.ShowMainWindow(true, false);
    desktopWindows->Activate(kGame);
    Settle();
    app->State.Profiles.ActiveProfile = 3;
    // ActiveProfile is set to index 3 first, so the apply writes the profile the user picked.
    app->Shell.ApplyProfile(true);  // OK
    ASSERT_TRUE(PumpUntil([&] { return WroteProfile(3) && !app->Shell.Applying() && !app->Window.isVisible(); },
                          8000));
    written.clear();
    // Two settling times give any switch pending for the game time to show up.
    Settle();
    Settle();
    EXPECT_FALSE(HasProfileWrite(written)) << "the game came to the front before the user's OK";
    EXPECT_EQ(app->State.Settings.CurrentProfile, 3);
    EXPECT_TRUE(Switches(kShooter, 4)) << "until another window comes to the front";
    // The user's choice (index 3), not index 0, is where the program returns.
    EXPECT_TRUE(Switches(kEditor, 3)) << "and the user's choice is the one to return to";
}

TEST_F(ProfileFollowerTest, TheProfileTheUserChoseIsTheOneToReturnTo)
{
    StartHidden();
    ASSERT_TRUE(Use(2));
    // Use(2) already put the game's profile in use, so the game brings no write.
    EXPECT_TRUE(WritesNothing(kGame)) << "the game's own profile is in use already";
    ASSERT_TRUE(Use(3));
    EXPECT_TRUE(WritesNothing(kEditor)) << "profile 4 was chosen after the game came";
    // Going from index 3 to the shooter and back to the unlinked terminal returns to 3, the user's
    // last choice.
    EXPECT_TRUE(Switches(kShooter, 4));
    EXPECT_TRUE(Switches(kTerminal, 3));
}

TEST_F(ProfileFollowerTest, TheTrayItemIsKeptInTheConfiguration)
{
    StartHidden();
    EXPECT_TRUE(app->Tray.FollowAction().isChecked());
    // Unchecking is written to the configuration at once as "0".
    app->Tray.FollowAction().trigger();
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "FollowActiveProgram"), "0");
    // The device is stopped before the program is destroyed; StartHidden then starts a new program
    // that reads the saved setting and replaces desktopWindows and receiver.
    app->Device.Stop();
    app.reset();
    StartHidden();
    EXPECT_FALSE(app->Tray.FollowAction().isChecked());
    EXPECT_TRUE(WritesNothing(kGame));
    app->Tray.FollowAction().trigger();
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "FollowActiveProgram"), "1");
    EXPECT_TRUE(Switches(kGame, 2));
}

TEST_F(ProfileFollowerTest, AWriteTheMouseDoesNotTakeIsToldOnceAsANotification)
{
    StartHidden();
    QSignalSpy notices(&app->Shell.Notifier(), &DesktopNotifier::Requested);
    // From now on the receiver gives no acknowledgements, so the write of the game's profile never
    // gets confirmed.
    receiver->DropAcknowledgements(-1);
    desktopWindows->Activate(kGame);
    ASSERT_TRUE(PumpUntil([&] { return notices.size() == 1; }, 8000));
    // The second argument of the signal is checked for "Profile 3", the name shown for index 2.
    EXPECT_TRUE(notices[0][1].toString().contains("Profile 3")) << notices[0][1].toString().toStdString();
    desktopWindows->Activate(kShooter);
    // CurrentProfile still moves to 4 without a confirmed write; the wait also needs the write
    // attempt to be over.
    ASSERT_TRUE(PumpUntil([&] { return !app->Shell.Applying() && app->State.Settings.CurrentProfile == 4; }, 8000));
    Settle();
    EXPECT_EQ(notices.size(), 1) << "told once, not at every switch";
    EXPECT_TRUE(dialogs.messages.empty()) << "never a modal box";
    EXPECT_TRUE(warnings.empty());

    receiver->DropAcknowledgements(0);
    // CurrentProfile is already 4, yet the shooter's profile is written again, so a failed write
    // is not treated as in use.
    EXPECT_TRUE(Switches(kShooter, 4)) << "a profile whose write failed is written again";
}

// On a desktop without a tray, where closing the window only minimises it.
class ProfileFollowerWithoutTray : public ProfileFollowerTest {
protected:
    // Set in the constructor, before SetUp and StartHidden, so the program starts already knowing
    // there is no tray.
    ProfileFollowerWithoutTray() { desktopHasTray = false; }

    void OpenAndClose()
    {
        app->Shell.ShowMainWindow(true, false);
        app->Shell.CloseMainWindow();
        // An ASSERT in a void helper only returns from the helper; the test that called it goes
        // on.
        ASSERT_TRUE(app->Window.isMinimized());
    }
};

TEST_F(ProfileFollowerWithoutTray, AWindowClosedToTheTaskbarCountsAsClosed)
{
    StartHidden();
    OpenAndClose();
    EXPECT_TRUE(Switches(kGame, 2));
    EXPECT_TRUE(Switches(kEditor, 0));
}

TEST_F(ProfileFollowerWithoutTray, TheWindowInFrontIsFollowedOnceTheWindowIsClosed)
{
    StartHidden();
    app->Shell.ShowMainWindow(true, false);
    desktopWindows->Activate(kGame);
    Settle();
    ASSERT_FALSE(HasProfileWrite(written));
    app->Shell.CloseMainWindow();
    EXPECT_TRUE(PumpUntil([&] { return WroteProfile(2); }, 5000));
}

TEST_F(ProfileFollowerWithoutTray, AWindowTheUserMinimisedHoldsSwitchesBack)
{
    StartHidden();
    app->Shell.ShowMainWindow(true, false);
    // Minimising with the window's own button, unlike closing, keeps switches held back.
    Click(Frame(), "BUTTON_MIN");
    ASSERT_TRUE(app->Window.isMinimized());
    app->State.Profiles.Active().Brightness ^= 1;  // an edit not applied, kept
    const int edited = app->State.Profiles.Active().Brightness;
    EXPECT_TRUE(WritesNothing(kGame));
    app->Shell.ShowMainWindow(true, false);
    // The unapplied edit survives the window being shown again, since no switch replaced the
    // profiles in memory.
    EXPECT_EQ(app->State.Profiles.Active().Brightness, edited) << "the edit is still on screen";
}

struct Reopening {
    const char* Name;
    std::function<void(ProfileFollowerTest&)> Reopen;
};

void PrintTo(const Reopening& reopening, std::ostream* out) { *out << reopening.Name; }

class ProfileFollowerReopened : public ProfileFollowerWithoutTray, public testing::WithParamInterface<Reopening> {};

TEST_P(ProfileFollowerReopened, TheWindowShowsTheFilesAndHoldsSwitchesBackAgain)
{
    StartHidden();
    app->Shell.ShowMainWindow(true, false);
    // This edit is made while the window is open and is expected to be dropped when the window is
    // closed.
    app->State.Profiles.Active().Brightness ^= 1;  // an edit on screen, dropped by closing
    OpenAndClose();
    GetParam().Reopen(*this);
    ASSERT_TRUE(PumpUntil([&] { return !app->Window.isMinimized() && app->Window.isActiveWindow(); }, 5000));
    // After reopening, the active profile's brightness is the factory value again, so the window
    // shows what the files hold.
    EXPECT_EQ(app->State.Profiles.Active().Brightness, FactoryProfile(0).Brightness);
    EXPECT_TRUE(WritesNothing(kGame)) << "the window is open again";
    app->Shell.CloseMainWindow();
    EXPECT_TRUE(PumpUntil([&] { return WroteProfile(2); }, 5000)) << "and closed again";
}

const Reopening kSecondStart{"ASecondStart", [](auto& t) { t.app->Shell.ShowMainWindow(true, false); }};
// The desktop restores the window and activates it; another window had the
// focus while it was minimised.
const Reopening kTaskbar{"TheTaskbar", [](auto& t) {
                             // The stand-alone widget takes the focus so the main window is
                             // reactivated from another window; it is destroyed when the lambda
                             // returns.
                             QWidget other;
                             other.show();
                             other.activateWindow();
                             // The result is not checked; the wait only gives the desktop up to
                             // 3000 ms to move the focus.
                             PumpUntil([&] { return other.isActiveWindow(); }, 3000);
                             t.app->Window.showNormal();
                             t.app->Window.activateWindow();
                         }};

INSTANTIATE_TEST_SUITE_P(By, ProfileFollowerReopened, testing::Values(kSecondStart, kTaskbar),
                         [](const testing::TestParamInfo<Reopening>& row) { return std::string(row.param.Name); });

} // namespace
} // namespace halcyrix::test
