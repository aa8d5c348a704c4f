// The home page's profile actions and the battery on the frame.

#include "device/battery_indicator.h"
#include "device/low_battery_alarm.h"
#include "pages/home_page.h"
#include "platform/ini_file.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "skin/skin.h"
#include "skin/value_controls.h"
#include "support/expected_commands.h"
#include "support/program_fixture.h"

#include <QSignalSpy>
#include <QTimer>

#include <fstream>

namespace halcyrix::test {
namespace {

// The fixture keeps the plugged receiver, so tests can check which commands its firmware received.
class ProfileActionsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        mouse = &Plug();
    }

    // A valid profile file unlike any factory profile.
    std::filesystem::path WriteProfileFile(const std::string& name)
    {
        // The file starts from factory profile 4, renamed and with brightness 0, so its name and
        // brightness match no factory profile. The EXPECT inside the helper records a failed
        // export without stopping the test.
        ProfileSet set;
        set.Table[0] = FactoryProfile(4);
        set.Table[0].ProfileName.setText(u"Imported", kProfileNameUnits);
        set.Table[0].Brightness = 0;
        const auto path = dir / name;
        EXPECT_TRUE(ExportProfile(set, path));
        return path;
    }
    static QString Text(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

    VirtualReceiver* mouse = nullptr;
};

TEST_F(ProfileActionsTest, LoadReplacesTheShownProfileOnlyAndWritesNothing)
{
    // Profile3 is table entry 2, the only entry Load may replace.
    Click(Frame(), "Profile3");
    const ProfileTable before = app->State.Profiles.Table;
    dialogs.openFile = Text(WriteProfileFile("imported.pro"));
    Click(Frame(), "Load");

    EXPECT_EQ(Shown().ProfileName.text(), u"Imported");
    EXPECT_EQ(Shown().Brightness, 0);
    // Brightness 0 shows on the DPI page as its LightLv0 choice being checked.
    EXPECT_TRUE(Page(PageFrame::DpiPage)->IsChecked("LightLv0")) << "the pages show it";
    // Entries 0, 1, 3 and 4 must equal the snapshot taken before Load.
    for (const int other : {0, 1, 3, 4})
        EXPECT_EQ(app->State.Profiles.Table[static_cast<std::size_t>(other)], before[static_cast<std::size_t>(other)]);
    // Loading into the shown profile does not make it the current profile, and nothing is sent to
    // the mouse.
    EXPECT_EQ(app->State.Settings.CurrentProfile, 0);
    EXPECT_TRUE(mouse->Firmware().ReceivedCommands().empty());
    ProfileSet fromFiles;
    LoadProfiles(fromFiles, setup.Folders.ProfileFolder(), 2, 0, -1);
    // Entry 2's file on disk still holds the old record.
    EXPECT_EQ(fromFiles.Table[2], before[2]) << "the profile file waits for Apply";
}

TEST_F(ProfileActionsTest, AFileThatIsNoProfileChangesNothing)
{
    const auto good = WriteProfileFile("good.pro");
    std::vector<char> bytes(std::filesystem::file_size(good));
    std::ifstream(good, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // There are two damaged copies of a valid file: one a byte longer, the other with byte 100
    // raised by one. Each must be refused, leaving the shown profile as it was.
    std::vector<char> longer = bytes;
    longer.push_back(0);
    std::vector<char> badSum = bytes;
    badSum[100] = static_cast<char>(badSum[100] + 1);
    for (const auto& [name, content] : {std::pair{"long.pro", longer}, {"badsum.pro", badSum}}) {
        std::ofstream(dir / name, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        const ProfileRecord before = Shown();
        dialogs.openFile = Text(dir / name);
        Click(Frame(), "Load");
        EXPECT_EQ(Shown(), before) << name;
    }
    // Both refusals are silent; no message is shown for either file.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ProfileActionsTest, SaveWritesTheShownProfileToAnyUnicodePath)
{
    Click(Frame(), "Profile2");
    // The file name mixes Chinese characters, a space and accented Latin letters.
    const auto path = dir / "配置 Ünïcode.pro";
    dialogs.saveFile = Text(path);
    Click(Frame(), "Save");
    ProfileSet loaded;
    ASSERT_TRUE(ImportProfile(loaded, path));
    // Profile2 holds factory record 1, whose name is Default2.
    EXPECT_EQ(loaded.Active().ProfileName.text(), u"Default2");

    // Loading that file into Profile5 brings in factory record 1's light colour, proving the round
    // trip through the Unicode path.
    Click(Frame(), "Profile5");
    dialogs.openFile = Text(path);
    Click(Frame(), "Load");
    EXPECT_EQ(Shown().LightColor, FactoryProfile(1).LightColor);
}

TEST_F(ProfileActionsTest, ASaveThatFailsSaysSoAndLeavesAReadOnlyFile)
{
    const auto path = dir / "locked.pro";
    // The four bytes "keep" are written before the file is made read-only for its owner.
    std::ofstream(path) << "keep";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    dialogs.saveFile = Text(path);
    Click(Frame(), "Save");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].Text.contains("could not be saved")) << dialogs.messages[0].Text.toStdString();
    // The size is still 4 after the failed Save, so the file was neither truncated nor
    // overwritten.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
}

TEST_F(ProfileActionsTest, ResetAllAsksAndOnlyOkRestoresSavesAndWrites)
{
    // Setting every brightness to 0 makes each profile differ from its factory record, so a reset
    // is visible.
    for (ProfileRecord& p : app->State.Profiles.Table)
        p.Brightness = 0;
    Click(Frame(), "Profile3");
    const ProfileTable edited = app->State.Profiles.Table;

    // The fake answers the question with 2, which leaves the table unchanged and sends nothing.
    // Only answer 1 goes on to reset.
    dialogs.messageAnswer = 2;
    Click(Frame(), "Reset All");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].SkinFile, "skin_message.ini");
    // The title and note come from the real question the program asks, as recorded by the fake
    // dialogs.
    EXPECT_EQ(dialogs.messages[0].Title, "Reset All profile to factory settings");
    EXPECT_EQ(dialogs.messages[0].Note, "We recommend saving before resetting your profile!");
    EXPECT_EQ(app->State.Profiles.Table, edited);
    EXPECT_TRUE(mouse->Firmware().ReceivedCommands().empty());

    dialogs.messageAnswer = 1;
    // With answer 1, all five profiles are restored. Profile3 (entry 2) stays current, and its
    // factory commands are sent.
    ASSERT_TRUE(ApplyAndWait("Reset All"));
    for (int i = 0; i < kProfileCount; ++i)
        EXPECT_EQ(app->State.Profiles.Table[static_cast<std::size_t>(i)], FactoryProfile(i)) << i;
    EXPECT_EQ(app->State.Settings.CurrentProfile, 2);
    const auto expected = FactoryProfileCommands(2);
    const auto& sent = mouse->Firmware().ReceivedCommands();
    // Only the start of what was sent must match the factory commands for profile 2. Anything sent
    // after them is not checked.
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sent.begin()));
    ProfileSet fromFiles;
    // Entry 0's brightness read back from disk shows that profiles other than the shown one were
    // written too.
    LoadProfiles(fromFiles, setup.Folders.ProfileFolder(), -1, 2, -1);
    EXPECT_EQ(fromFiles.Table[0].Brightness, FactoryProfile(0).Brightness) << "all five saved";
}

TEST_F(ProfileActionsTest, ResetRestoresTheShownProfileOnly)
{
    for (ProfileRecord& p : app->State.Profiles.Table)
        p.Brightness = 0;
    // Profile4 is table entry 3. Only it is reset, and entry 0 keeps its brightness of 0.
    Click(Frame(), "Profile4");
    dialogs.messageAnswer = 1;
    ASSERT_TRUE(ApplyAndWait("Reset"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].Title, "Reset current profile to factory settings");
    EXPECT_EQ(app->State.Profiles.Table[3], FactoryProfile(3));
    EXPECT_EQ(app->State.Profiles.Table[0].Brightness, 0);
    // The DPI page's Light slider already shows the restored brightness.
    EXPECT_EQ(Page(PageFrame::DpiPage)->FindControl("Light")->SliderValue, FactoryProfile(3).Brightness);
}

class BatteryDisplayTest : public ProfileActionsTest {
protected:
    // Whether the frame's battery picture shows a picture file.
    bool Shows(const char* file) const
    {
        // The check covers a bitmap-sized area at the control's top-left. Both images are
        // converted to RGB32 so that only pixels are compared, not the formats. A missing bitmap
        // file gives a null picture and makes Shows false.
        const SkinRect r = Frame()->FindControl("BatteryImage")->MainZone.Bounds;
        const QImage picture(QString::fromStdString((setup.Folders.SkinFolder() / file).string()));
        const QImage shown = Frame()->WorkImage().copy(r.Left, r.Top, picture.width(), picture.height());
        return !picture.isNull() && shown.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32);
    }
    // Sends a five-byte input report from the receiver whose second byte is the battery sample.
    void Report(std::uint8_t value) { mouse->SendInputReport({0x75, value, 0, 0, 0}); }
};

TEST_F(BatteryDisplayTest, PicturesFollowTheSamplesAndTheChargingAnimationFallsBack)
{
    // With no sample yet, the "none" picture is shown.
    EXPECT_TRUE(Shows("BatteryStateNone.bmp"));
    Report(212);
    EXPECT_TRUE(Shows("BatteryState0.bmp"));
    // Resetting the average before each report lets every sample be judged on its own rather than
    // blended with earlier ones. So 212 shows State0, 230 State2 and 249 State6.
    app->Device.Battery().ResetBatteryAverage();
    Report(230);
    EXPECT_TRUE(Shows("BatteryState2.bmp"));
    app->Device.Battery().ResetBatteryAverage();
    Report(249);
    EXPECT_TRUE(Shows("BatteryState6.bmp"));
    Report(255);  // above the valid maximum: dropped
    // The gauge keeps the last accepted sample, 249.
    EXPECT_EQ(Frame()->FindControl("Battery")->LevelValue, 249);

    // Charging starts an animation whose first frame is State1. Once no further charging reports
    // arrive, the picture returns to the "none" state.
    Report(0x00);  // charging
    ASSERT_TRUE(PumpUntil([&] { return Shows("BatteryState1.bmp"); }, 2000)) << "the first frame after a tick";
    ASSERT_TRUE(PumpUntil([&] { return Shows("BatteryStateNone.bmp"); }, 5000))
        << "without charging reports it falls back";
}

TEST_F(BatteryDisplayTest, TheWarningLevelIsChosenOnTheHomePage)
{
    TSkin* home = Page(PageFrame::HomePage);
    // Warning level 2 shows as 15 %, and the frame's gauge uses 15 as its warning mark.
    EXPECT_EQ(CaptionOf(home, "Battery Warning"), "15 %");
    EXPECT_EQ(Frame()->FindControl("Battery")->LevelWarning, 15);
    // One step up gives level 3 at 20 %. Each level is 5 % more than the one below.
    ClickSpin(home, "Battery Warning", true);
    EXPECT_EQ(Shown().BatteryWarnLevel, 3);
    EXPECT_EQ(CaptionOf(home, "Battery Warning"), "20 %");
    EXPECT_EQ(Frame()->FindControl("Battery")->LevelWarning, 20);
    // Five more steps stop at level 5 and 30 %, so the spin clamps there.
    for (int i = 0; i < 5; ++i)
        ClickSpin(home, "Battery Warning", true);
    EXPECT_EQ(Shown().BatteryWarnLevel, 5);
    EXPECT_EQ(CaptionOf(home, "Battery Warning"), "30 %");
    EXPECT_EQ(CaptionOf(home, "BatteryWarningCaption"), "LOW BATTERY WARNING");
}

TEST_F(BatteryDisplayTest, LowBatteryIsToldOncePerDischarge)
{
    // The spy records every notice the program asks the desktop to show. Argument 0 is the title,
    // 1 the text and 2 the urgency.
    QSignalSpy notices(&app->Shell.Notifier(), &DesktopNotifier::Requested);
    // Defaults: 212 empty, 255 full; warning level 2 is 15 %, at 218 and below.
    for (const std::uint8_t sample : {240, 230, 220})
        Report(sample), app->Device.Battery().ResetBatteryAverage();
    EXPECT_EQ(notices.count(), 0);
    // 218 fills 6 of 43 steps, 13.95 %. The fill rounds up to 14, at or below 15, while the
    // caption rounds down to 13.
    Report(218);  // filled 14 %, the warning look; the caption reads 13%
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), "Mouse battery low");
    EXPECT_EQ(CaptionOf(Frame(), "Battery"), "13%");
    EXPECT_EQ(notices[0][1].toString(), "The battery is at 13 %. Charge the mouse soon.");
    // Further low readings, even one back up at 219, do not repeat the notice within the same
    // discharge.
    Report(216);
    Report(219);
    Report(214);
    EXPECT_EQ(notices.count(), 1) << "a wavering reading does not repeat it";

    Report(0x00);  // charging for a moment, then off the charger while still low
    ASSERT_TRUE(PumpUntil([&] { return Shows("BatteryState1.bmp"); }, 2000));
    // Switching off the animation and resetting the average acts as the mouse leaving the charger.
    // The charging period rearmed the alarm, so 215 brings a second notice.
    app->Device.Battery().SetChargingAnimation(false);
    app->Device.Battery().ResetBatteryAverage();
    Report(215);
    EXPECT_EQ(notices.count(), 2);
}

TEST_F(BatteryDisplayTest, TheNoticeCanBeTurnedOffAndTheChoiceIsKept)
{
    QSignalSpy notices(&app->Shell.Notifier(), &DesktopNotifier::Requested);
    TSkin* home = Page(PageFrame::HomePage);
    EXPECT_TRUE(home->IsChecked("Battery Notification"));
    Click(home, "Battery Notification");
    EXPECT_EQ(app->State.Settings.BatteryNotification, 0);
    EXPECT_EQ(IniFile(setup.Folders.ConfigIni()).ReadString("Setting", "BatteryNotification"), "0");
    Report(213);
    EXPECT_EQ(notices.count(), 0);
}

// Each step gives the percent (negative for no reading), whether charging, and whether a notice is
// due, with a threshold of 15.
TEST(LowBatteryAlarm, OncePerDischarge)
{
    // percent, charging, due
    const struct {
        int percent;
        bool charging;
        bool due;
    } steps[] = {{-1, false, false}, {40, false, false}, {15, false, true}, {15, false, false}, {10, false, false},
                 {24, false, false}, {14, false, false}, {26, false, false}, {14, false, true}, {14, true, false},
                 {14, false, true},  {0, false, false}};
    // Tracing the steps: 15 fires the notice and further lows stay quiet. A rise to 24 does not
    // rearm it, but 26 does, so the next 14 fires. Charging also rearms, so 14 after charging
    // fires again. Falling to 0 after that stays quiet.
    LowBatteryAlarm alarm;
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(alarm.Update(steps[i].percent, steps[i].charging, 15), steps[i].due) << "step " << i;
}

TEST(LowBatteryAlarm, FillPercentRoundsUpAsTheGaugeFills)
{
    // -1, meaning no reading, passes through unchanged.
    EXPECT_EQ(BatteryFillPercent(-1, 212, 255), -1);
    EXPECT_EQ(BatteryFillPercent(212, 212, 255), 0);
    // 218 in 212..255 is 6 of 43, 13.95 %, rounded up to 14. 219 is 7 of 43, 16.28 %, rounded up
    // to 17.
    EXPECT_EQ(BatteryFillPercent(218, 212, 255), 14);
    EXPECT_EQ(BatteryFillPercent(219, 212, 255), 17);
    EXPECT_EQ(BatteryFillPercent(255, 212, 255), 100);
    // With an empty range (212..212), a value below it fills 0 and a value above it fills 100.
    EXPECT_EQ(BatteryFillPercent(100, 212, 212), 0);
    EXPECT_EQ(BatteryFillPercent(300, 212, 212), 100);
}

TEST(BatteryFigure, RoundsDownAsTheGaugesCaptionWrites)
{
    // value, low, high, figure
    const int rows[][4] = {{-1, 212, 255, -1}, {212, 212, 255, 0},  {218, 212, 255, 13}, {240, 212, 255, 65},
                           {214, 212, 255, 4}, {249, 212, 255, 86}, {255, 212, 255, 100}, {100, 212, 255, 0},
                           {300, 212, 212, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(BatteryPercent(r[0], r[1], r[2]), r[3]) << r[0] << " in " << r[1] << ".." << r[2];
}

// The gauge, the tray's tool tip and the notice name one figure for every
// sample, though the bar's fill may be one above it.
TEST_F(BatteryDisplayTest, TheTrayAndTheNoticeNameTheGaugesFigure)
{
    QSignalSpy notices(&app->Shell.Notifier(), &DesktopNotifier::Requested);
    // Every sample from 213 to 249 is checked on its own. The frame caption must equal
    // BatteryPercent, and the tray tool tip must contain that same caption.
    for (int sample = 213; sample <= 249; ++sample) {
        app->Device.Battery().ResetBatteryAverage();
        Report(static_cast<std::uint8_t>(sample));
        const QString caption = CaptionOf(Frame(), "Battery");
        const int figure = BatteryPercent(sample, 212, 255);
        ASSERT_EQ(caption, QString::number(figure) + "%") << sample;
        EXPECT_TRUE(app->Tray.ToolTip().contains(caption)) << app->Tray.ToolTip().toStdString();
    }
    app->Device.Battery().ResetBatteryAverage();  // the last sample, 249, was a fresh battery
    Report(214);  // 4.65 %: the bar fills 5 %, the caption reads 4%
    // The notice's text names 4 %, the caption's figure, not the bar's 5.
    ASSERT_GE(notices.count(), 1);
    EXPECT_EQ(CaptionOf(Frame(), "Battery"), "4%");
    EXPECT_TRUE(notices.last()[1].toString().contains("at 4 %")) << notices.last()[1].toString().toStdString();
    // Argument 2 is the urgency, 1 while the figure is above 0.
    EXPECT_EQ(notices.last()[2].toInt(), 1) << "normal urgency while the gauge is not empty";

    app->Device.Battery().ResetBatteryAverage();
    Report(249);  // a fresh battery again
    app->Device.Battery().ResetBatteryAverage();
    // At 212 the figure is 0 %, and the notice is sent with urgency 2.
    Report(212);
    EXPECT_EQ(CaptionOf(Frame(), "Battery"), "0%");
    EXPECT_EQ(notices.last()[2].toInt(), 2) << "critical when it is";
}

// Nobody shows the notice (no service on the bus, or no bus): the window
// says it when it next opens, once.
TEST_F(BatteryDisplayTest, WithoutANotificationServiceTheWindowSaysTheLowBatteryWhenItNextOpens)
{
    QStringList said;
    // SetWarning captures what the window would say, so the test can count it.
    app->Shell.SetWarning([&said](const QString& text) { said << text; });
    QSignalSpy delivered(&app->Shell.Notifier(), &DesktopNotifier::Delivered);
    app->Shell.CloseMainWindow();
    ASSERT_FALSE(app->Window.isVisible());
    Report(214);
    // Delivery is reported as a separate signal. Its first argument tells whether a desktop
    // service showed the notice; if one did, the case under test cannot happen and the test is
    // skipped.
    ASSERT_TRUE(PumpUntil([&] { return delivered.count() == 1; }, 30000));
    if (delivered[0][0].toBool())
        GTEST_SKIP() << "a notification service on this session bus showed it";
    // The undelivered notice is held because the window is closed.
    EXPECT_TRUE(app->Shell.NoticeHeldForWindow());
    EXPECT_TRUE(said.isEmpty()) << "not while the window is hidden";

    app->Shell.ShowMainWindow(true, false);
    ASSERT_TRUE(PumpUntil([&] { return !said.isEmpty(); }, 5000));
    // On opening, the window shows the held notice as the title and text joined by a newline.
    EXPECT_EQ(said[0], "Mouse battery low\nThe battery is at 4 %. Charge the mouse soon.");
    app->Shell.CloseMainWindow();
    app->Shell.ShowMainWindow(true, false);
    PumpUntil([] { return false; }, 200);
    // Closing and reopening does not show it again: the held notice was used up.
    EXPECT_EQ(said.size(), 1);
}

TEST_F(BatteryDisplayTest, ANoticeHeldForTheWindowIsDroppedOnceTheMouseCharges)
{
    QStringList said;
    app->Shell.SetWarning([&said](const QString& text) { said << text; });
    QSignalSpy delivered(&app->Shell.Notifier(), &DesktopNotifier::Delivered);
    app->Shell.CloseMainWindow();
    Report(214);
    ASSERT_TRUE(PumpUntil([&] { return delivered.count() == 1; }, 30000));
    if (delivered[0][0].toBool())
        GTEST_SKIP() << "a notification service on this session bus showed it";
    ASSERT_TRUE(app->Shell.NoticeHeldForWindow());
    // A charging report drops the held notice, so the window has no stale figure to show when it
    // opens.
    Report(0x00);  // charging
    ASSERT_TRUE(PumpUntil([&] { return !app->Shell.NoticeHeldForWindow(); }, 5000));
    app->Shell.ShowMainWindow(true, false);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(said.isEmpty()) << "no old figure when the window opens";
}

TEST_F(BatteryDisplayTest, WithoutANotificationServiceAnOpenWindowShowsTheWarningLookOnly)
{
    QStringList said;
    app->Shell.SetWarning([&said](const QString& text) { said << text; });
    QSignalSpy delivered(&app->Shell.Notifier(), &DesktopNotifier::Delivered);
    ASSERT_TRUE(app->Window.isVisible());
    Report(214);
    ASSERT_TRUE(PumpUntil([&] { return delivered.count() == 1; }, 30000));
    if (delivered[0][0].toBool())
        GTEST_SKIP() << "a notification service on this session bus showed it";
    const TSkinButton* gauge = Frame()->FindControl("Battery");
    // 214 fills 5 %, at or below the warning level of 15, so the gauge shows its warning look.
    EXPECT_LE(LevelFillPercent(*gauge), gauge->LevelWarning) << "the gauge in its warning look";
    // With the window already open, nothing is held for later and no warning text is shown.
    EXPECT_FALSE(app->Shell.NoticeHeldForWindow());
    EXPECT_TRUE(said.isEmpty());
}

TEST(LowBatteryTexts, EveryLanguageNamesThePercentage)
{
    // Languages 0 to 2 each need a title and a message that includes the given number.
    for (int language = 0; language < 3; ++language) {
        EXPECT_FALSE(LowBatteryTitle(language).isEmpty());
        EXPECT_TRUE(LowBatteryMessage(language, 14).contains("14")) << language;
    }
}


// Unplugging the receiver answers an open question with Cancel: Reset All
// then resets, saves and sends nothing.
TEST_F(ProfileActionsTest, UnpluggingAnswersAnOpenResetQuestionWithCancel)
{
    // The program's own hint box runs a real modal loop, so the unplug can happen while the
    // question is open.
    app->Pages.SetDialogs(app->Dialogs);  // the program's own skinned message box
    for (ProfileRecord& p : app->State.Profiles.Table)
        p.Brightness = 0;
    const ProfileTable edited = app->State.Profiles.Table;
    // The five profile files' text is saved, to be compared after the unplug.
    std::vector<std::string> files;
    for (int i = 1; i <= kProfileCount; ++i)
        files.push_back(ReadText(setup.Folders.ProfileFolder() / ("Default" + std::to_string(i) + ".pro")));

    // The receiver goes with the unplug: what it got is counted as it comes.
    int commands = 0;
    // The counter counts commands as they arrive. The receiver goes away with the unplug, so its
    // record cannot be read afterwards.
    QObject::connect(mouse, &VirtualReceiver::CommandReceived, &app->Hint, [&commands] { ++commands; });
    bool asked = false;
    // This zero-delay timer fires inside the question box's modal loop. It notes whether the box
    // is showing and then unplugs the receiver while the box is open.
    QTimer::singleShot(0, &app->Hint, [&] {
        asked = app->Hint.isVisible();
        controller.Unplug(*mouse);
    });
    // If the unplug does not close the box within the guard's time, the guard records a failure
    // and closes the box itself, so the test cannot hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app->Hint, [this] {
        ADD_FAILURE() << "the question was still open";
        app->Hint.done(1);
    });
    guard.start(5000);
    // The click returns only once the question box has closed.
    Click(Frame(), "Reset All");

    EXPECT_TRUE(asked);
    EXPECT_FALSE(app->Hint.isVisible());
    EXPECT_FALSE(app->Window.isVisible()) << "the window went to the tray";
    // The question was answered with Cancel, so the table, the commands sent and every profile
    // file are as they were.
    EXPECT_EQ(app->State.Profiles.Table, edited);
    EXPECT_EQ(commands, 0);
    for (int i = 1; i <= kProfileCount; ++i)
        EXPECT_EQ(ReadText(setup.Folders.ProfileFolder() / ("Default" + std::to_string(i) + ".pro")),
                  files[static_cast<std::size_t>(i - 1)])
            << i;
}

} // namespace
} // namespace halcyrix::test
