// The advanced page and the CPI and light page, driven by clicks.

#include "pages/page_values.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "skin/skin.h"
#include "support/program_fixture.h"

namespace halcyrix::test {
namespace {

// Each pair holds in both directions: a control step from -5 to 5 is stored on the desktop's scale
// of 1 to 20, where 0 becomes 10 and 4 becomes 18. At the low end, -5 is stored as 1 rather than
// 0.
TEST(PageValues, PointerSpeedBothWays)
{
    const struct {
        int control, stored;
    } toRecord[] = {{-5, 1}, {-4, 2}, {0, 10}, {4, 18}, {5, 20}};
    for (const auto& c : toRecord) {
        EXPECT_EQ(PointerSpeedOfControl(c.control), c.stored) << c.control;
        EXPECT_EQ(ControlOfPointerSpeed(c.stored), c.control) << c.stored;
    }
    // Odd values of the desktop's scale truncate toward the middle.
    for (const auto& [stored, shown] : {std::pair{11, 0}, {9, 0}, {0, -5}, {25, 5}, {13, 1}, {7, -1}})
        EXPECT_EQ(ControlOfPointerSpeed(stored), shown) << stored;
}

// The control runs from 0 to 10 in 70 ms steps from 200 ms, so 3 gives 200 + 3*70 = 410. Controls
// outside 0..10 clamp to 200 or 900. Going back, 479 ms gives (479-200)/70 = 3.98, truncated to 3.
// Times outside the range clamp to 0 or 10.
TEST(PageValues, DoubleClickTimeBothWays)
{
    for (const auto& [control, ms] : {std::pair{0, 200}, {1, 270}, {3, 410}, {9, 830}, {10, 900}, {-1, 200}, {12, 900}})
        EXPECT_EQ(DoubleClickTimeOfControl(control), ms) << control;
    for (const auto& [ms, control] : {std::pair{550, 5}, {410, 3}, {200, 0}, {100, 0}, {900, 10}, {5000, 10}, {479, 3}})
        EXPECT_EQ(ControlOfDoubleClickTime(ms), control) << ms;
}

// Only codes 1, 2, 4 and 8 choose their own radio. Every other code, including 0, 3 and 255, falls
// back to the 500Hz radio.
TEST(PageValues, ReportRateAndCpiTexts)
{
    for (const auto& [code, radio] : {std::pair{1, "125Hz"}, {2, "250Hz"}, {4, "500Hz"}, {8, "1000Hz"}, {0, "500Hz"},
                                      {3, "500Hz"}, {255, "500Hz"}})
        EXPECT_EQ(ReportRateControlOf(code), radio) << code;
    EXPECT_EQ(CpiText(0), "800");
    EXPECT_EQ(CpiText(4), "10000");
    EXPECT_EQ(CpiText(5), QStringLiteral("\u2014")) << "not a made-up number";
    EXPECT_EQ(BatteryWarningText(2), "15 %");
    EXPECT_EQ(BatteryWarningText(9), "30 %");
}

// Starts the program with one mouse plugged in, and keeps that mouse so tests can read the
// commands its firmware received.
class ValuePagesTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        mouse = &Plug();
    }
    // Each call looks the page up again rather than holding a pointer to it.
    TSkin* Adv() const { return Page(PageFrame::AdvPage); }
    TSkin* Dpi() const { return Page(PageFrame::DpiPage); }
    static bool Enabled(TSkin* s, std::string_view name) { return s->FindControl(name)->Enabled; }

    VirtualReceiver* mouse = nullptr;
};

// The slider and the spin show the same value, and each click updates the stored value and the
// other control. Stepping the spin down once from 5 gives 4, which is stored as 18.
TEST_F(ValuePagesTest, PointerSpeedSliderStoresAndTheSpinFollows)
{
    for (const auto& [control, stored] : {std::pair{-5, 1}, {0, 10}, {4, 18}, {5, 20}}) {
        ClickSlider(Adv(), "Slider Pointer Speed", control);
        EXPECT_EQ(Shown().PointerSpeed.value(), stored) << control;
        EXPECT_EQ(Adv()->FindControl("Spin Pointer Speed")->SpinValue, control);
    }
    ClickSpin(Adv(), "Spin Pointer Speed", false);
    EXPECT_EQ(Shown().PointerSpeed.value(), 18);
    EXPECT_EQ(Adv()->FindControl("Slider Pointer Speed")->SliderValue, 4);
}

// Two spin steps down from the factory control 5 give control 3, which is 410 ms. Every edit here
// stays in the profile in memory until Apply.
TEST_F(ValuePagesTest, DoubleClickAndScrollControlsAndTheirRefresh)
{
    EXPECT_EQ(Adv()->FindControl("Spin Double Click Speed")->SpinValue, 5) << "the factory 550 ms";
    ClickSpin(Adv(), "Spin Double Click Speed", false);
    ClickSpin(Adv(), "Spin Double Click Speed", false);
    EXPECT_EQ(Shown().DoubleClickTime.value(), 410);
    EXPECT_EQ(Adv()->FindControl("Slider Double Click Speed")->SliderValue, 3);

    ClickSlider(Adv(), "Scroll speed", 7);
    EXPECT_EQ(Shown().WheelScrollLines.value(), 7);
    EXPECT_EQ(Adv()->FindControl("Spin scroll speed")->SpinValue, 7);

    Click(Adv(), "Radio one page");
    EXPECT_EQ(Shown().WheelOnePage, 1);
    Click(Adv(), "Display Pointer Trails");
    EXPECT_EQ(Shown().PointerTrailsOn, FactoryProfile(0).PointerTrailsOn == 0 ? 1 : 0);
    Click(Adv(), "Enhance pointer precision");
    EXPECT_EQ(Shown().EnhancePointerPrecision, FactoryProfile(0).EnhancePointerPrecision == 0 ? 1 : 0);
    EXPECT_TRUE(desktop.wheelWrites.empty()) << "nothing reaches the desktop before Apply";

    // Another profile shows its own values, and coming back the edits.
    Click(Frame(), "Profile2");
    // Profile 2 still shows the factory value. Returning to profile 1 must show its unsaved edits,
    // so each profile keeps its own edits.
    EXPECT_EQ(Adv()->FindControl("Spin Double Click Speed")->SpinValue, 5);
    EXPECT_FALSE(Adv()->IsChecked("Radio one page"));
    Click(Frame(), "Profile1");
    EXPECT_EQ(Adv()->FindControl("Slider Double Click Speed")->SliderValue, 3);
    EXPECT_TRUE(Adv()->IsChecked("Radio one page"));
    EXPECT_EQ(Adv()->FindControl("Scroll speed")->SliderValue, 7);
}

TEST_F(ValuePagesTest, ReportRateRadios)
{
    Click(Adv(), "125Hz");
    EXPECT_EQ(Shown().ReportRate, 1);
    Click(Adv(), "1000Hz");
    EXPECT_EQ(Shown().ReportRate, 8);
    // Setting the stored value directly and refreshing checks that an unknown code lands on the
    // fallback radio.
    Shown().ReportRate = 3;  // what a file may hold
    app->Pages.RefreshPages();
    EXPECT_TRUE(Adv()->IsChecked("500Hz"));
}

TEST_F(ValuePagesTest, TheCurrentLevelCannotBeSwitchedOffAndDisabledLevelsCannotBeChosen)
{
    // CurrentCpiLevel counts from zero, so 1 means the second level. That level's check box stays
    // checked but is disabled, so it cannot be switched off.
    const int current = Shown().CurrentCpiLevel;  // level 2 ("Mode2") in the factory profile
    ASSERT_EQ(current, 1);
    EXPECT_FALSE(Enabled(Dpi(), "DPICheck2"));
    EXPECT_TRUE(Dpi()->IsChecked("DPICheck2"));

    Click(Dpi(), "DPICheck4");
    EXPECT_EQ(Shown().CpiLevels[3].LevelEnabled, 0);
    EXPECT_FALSE(Enabled(Dpi(), "Mode4"));
    EXPECT_FALSE(Enabled(Adv(), "Mode4")) << "the advanced page's radios follow";

    // Choosing level 3 moves the lock: its check box becomes disabled and level 2's is enabled
    // again.
    Click(Adv(), "Mode3");
    EXPECT_EQ(Shown().CurrentCpiLevel, 2);
    EXPECT_TRUE(Dpi()->IsChecked("Mode3"));
    EXPECT_FALSE(Enabled(Dpi(), "DPICheck3"));
    EXPECT_TRUE(Enabled(Dpi(), "DPICheck2"));
}

TEST_F(ValuePagesTest, ChangingALevelsCpiMakesItCurrentAndRelabelsItsRadios)
{
    // Stepping level 5's spin down leaves CPI index 3, shown as "5000". The change also makes
    // level 5 the current one on both pages.
    ClickSpin(Dpi(), "DPI5", false);
    EXPECT_EQ(Shown().CpiLevels[4].CpiIndex, 3);
    EXPECT_EQ(Shown().CurrentCpiLevel, 4);
    EXPECT_TRUE(Dpi()->IsChecked("Mode5"));
    EXPECT_TRUE(Adv()->IsChecked("Mode5"));
    EXPECT_EQ(CaptionOf(Dpi(), "DPI5"), "5000");
    EXPECT_EQ(CaptionOf(Dpi(), "Mode5"), "5000");
    EXPECT_EQ(CaptionOf(Adv(), "Mode5"), "5000");
}

// With the indicator off, the swatch DPIColorN edits profile N's light colour, whichever profile
// is open. Here profile 4 is open and swatch 2 is used, so only profile 2's colour changes.
TEST_F(ValuePagesTest, WithTheIndicatorOffTheSwatchesEditTheFiveProfilesLightColours)
{
    ASSERT_EQ(app->State.Settings.DpiIndicator, 0);
    Click(Frame(), "Profile4");
    dialogs.colour = QColor(255, 255, 255);
    Click(Dpi(), "DPIColor2");
    // The dialog must open once, showing profile 2's current colour.
    ASSERT_EQ(dialogs.colourShown.size(), 1u);
    EXPECT_EQ(dialogs.colourShown[0], QColor(0, 255, 0)) << "profile 2's factory green";
    const std::array<std::uint8_t, 3> white{9, 9, 9};
    EXPECT_EQ(app->State.Profiles.Table[1].LightColor, white);
    EXPECT_EQ(app->State.Profiles.Table[3].LightColor, FactoryProfile(3).LightColor);
    EXPECT_EQ(Dpi()->FindControl("DPIColor2")->SwatchColour, SkinColourOf(255, 255, 255));
    EXPECT_EQ(CaptionOf(Dpi(), "DPIColorCaption"), "PROFILE COLOR");

    // Apply of profile 4 saves profile 2's new colour, but sends profile 4's.
    ASSERT_TRUE(ApplyAndWait());
    ProfileSet fromFiles;
    // The saved files hold profile 2's new colour even though profile 4 was open when Apply was
    // pressed.
    LoadProfiles(fromFiles, setup.Folders.ProfileFolder(), 1, 0, -1);
    EXPECT_EQ(fromFiles.Table[1].LightColor, white);
    const DeviceCommand mode{0x31, 0x04, 0x04, 0x20, 0, 0};
    const auto& sent = mouse->Firmware().ReceivedCommands();
    // The command right after the one equal to `mode` carries the colour sent to the mouse. Its
    // bytes 2 and 3 are expected to be 9 and 0.
    const auto firstLevel = std::find(sent.begin(), sent.end(), mode) + 1;
    ASSERT_LT(firstLevel, sent.end());
    EXPECT_EQ((*firstLevel)[2], 9) << "profile 4's magenta";
    EXPECT_EQ((*firstLevel)[3], 0);
}

// Worked cases: 113*9/255 = 3.98 becomes 3, 28*9/255 = 0.99 becomes 0, and 29*9/255 = 1.02 becomes
// 1.
TEST_F(ValuePagesTest, ColourDialogLevels)
{
    // 8-bit components become levels c * 9 / 255, truncated.
    const struct {
        QColor chosen;
        std::array<std::uint8_t, 3> levels;
    } cases[] = {{QColor(255, 255, 255), {9, 9, 9}}, {QColor(113, 0, 28), {3, 0, 0}}, {QColor(0, 254, 29), {0, 8, 1}}};
    for (const auto& c : cases) {
        dialogs.colour = c.chosen;
        Click(Dpi(), "BreathLightColor");
        EXPECT_EQ(Shown().LightColor, c.levels) << c.chosen.name().toStdString();
    }
    // With no colour set, the dialog acts as cancelled.
    dialogs.colour.reset();
    const ProfileRecord before = Shown();
    Click(Dpi(), "BreathLightColor");
    EXPECT_EQ(Shown(), before) << "a cancelled dialog changes nothing";
}

// Turning the indicator on changes what the swatches edit. They now set the current CPI level's
// colour (index 1), and the captions switch to CPI wording.
TEST_F(ValuePagesTest, WithTheIndicatorOnTheLightSwatchEditsTheCurrentLevel)
{
    Click(Dpi(), "BreathLightFunc");
    EXPECT_EQ(app->State.Settings.DpiIndicator, 1);
    EXPECT_EQ(CaptionOf(Dpi(), "DPIColorCaption"), "CPI COLOR");
    EXPECT_EQ(CaptionOf(Dpi(), "DPIColorMode3"), "CPI3");
    dialogs.colour = QColor(0, 0, 255);
    // The light button on the button page edits that same level. Both pages' swatches and level
    // 2's swatch must show the new blue.
    Click(Page(PageFrame::ButtonPage), "BreathLightColor");
    const CpiLevel& level = Shown().CpiLevels[1];
    EXPECT_EQ((std::array{level.Red, level.Green, level.Blue}), (std::array<std::uint8_t, 3>{0, 0, 9}));
    EXPECT_EQ(Dpi()->FindControl("DPIColor2")->SwatchColour, SkinColourOf(0, 0, 255));
    EXPECT_EQ(Dpi()->FindControl("BreathLightColor")->SwatchColour, SkinColourOf(0, 0, 255));
    EXPECT_EQ(Page(PageFrame::ButtonPage)->FindControl("BreathLightColor")->SwatchColour, SkinColourOf(0, 0, 255));
}

TEST_F(ValuePagesTest, LightingControls)
{
    // The LightLv1 radio and the Light slider stay in step, as do the Breath Speed slider and its
    // radios.
    Click(Dpi(), "LightLv1");
    EXPECT_EQ(Shown().Brightness, 1);
    EXPECT_EQ(Dpi()->FindControl("Light")->SliderValue, 1);
    ClickSlider(Dpi(), "Breath Speed", 3);
    EXPECT_EQ(Shown().BreathSpeed, 3);
    EXPECT_TRUE(Dpi()->IsChecked("BreathSpeed3"));

    // Choosing the breathing mode redraws nothing else: a brightness changed
    // behind the page's back stays unshown.
    Click(Dpi(), "Standard Mode");
    EXPECT_EQ(Shown().BreathMode, 0);
    Shown().Brightness = 3;
    Click(Dpi(), "Breath Mode");
    EXPECT_EQ(Shown().BreathMode, 1);
    EXPECT_TRUE(Dpi()->IsChecked("LightLv1"));
}

} // namespace
} // namespace halcyrix::test
