// What assistive technology sees of the main window's skinned surfaces:
// their controls as accessible children with roles, names in the interface
// language, states and actions.

#include "pages/accessible_names.h"
#include "pages/button_page.h"
#include "pages/page_values.h"
#include "skin/skin.h"
#include "skin/skin_image_view.h"
#include "support/program_fixture.h"
#include "texts/interface_language.h"

#include <QAccessible>
#include <QDialog>
#include <QMenu>

#include <string>
#include <utility>

namespace halcyrix::test {
namespace {

// A surface number that means the window frame instead of a page. View, Surface and Show treat it
// separately from page indexes.
constexpr int kFrame = -1;

class AccessibleTreeTest : public ProgramFixture {
protected:
    // Child matches controls by their rectangles on the screen, so the window is shown before any
    // test queries the tree.
    void SetUp() override
    {
        Start();
        app->Window.show();
    }

    SkinImageView& View(int surface) const
    {
        return surface == kFrame ? app->Window.FrameView() : app->Window.PageView(surface);
    }
    TSkin* Surface(int surface) const { return surface == kFrame ? Frame() : Page(surface); }
    // The accessible interface of the surface's view; its children are the skinned controls.
    QAccessibleInterface* Tree(int surface) const { return QAccessible::queryAccessibleInterface(&View(surface)); }

    // The accessible child that stands for `name`: the one at its place.
    QAccessibleInterface* Child(int surface, std::string_view name) const
    {
        // Finds the skin control by name, maps the top-left corner of its main zone to screen
        // coordinates, and returns the child whose rect equals that place exactly. It returns
        // nullptr when the control does not exist, the view has no interface, or no child sits at
        // that place, for example on a page that is not shown.
        const TSkinButton* c = Surface(surface)->FindControl(name);
        if (c == nullptr)
            return nullptr;
        const SkinRect& b = c->MainZone.Bounds;
        const QRect place(View(surface).mapToGlobal(QPoint(b.Left, b.Top)), QSize(b.Width(), b.Height()));
        QAccessibleInterface* tree = Tree(surface);
        for (int i = 0; tree != nullptr && i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            if (child != nullptr && child->rect() == place)
                return child;
        }
        return nullptr;
    }

    // Only pages are switched; the frame is always on screen.
    void Show(int surface)
    {
        if (surface != kFrame)
            app->Pages.SwitchPage(surface);
    }
};

// One expected child. language is 0, 1 or 2. When caption is 0 or more, the expected name is
// InterfaceLanguage::TextIn for that language and caption, and name is not used.
struct ChildCase {
    int surface;
    std::string_view control;
    QAccessible::Role role;
    int language;
    QString name;  // empty: the caption table's `caption`
    int caption = -1;
};

class AccessibleChildTest : public AccessibleTreeTest, public testing::WithParamInterface<ChildCase> {};

TEST_P(AccessibleChildTest, HasTheRoleAndTheNameInTheLanguage)
{
    const ChildCase& t = GetParam();
    // The language is changed before the page is shown, so the names are read in the new language.
    app->Shell.ChangeLanguage(t.language);
    Show(t.surface);
    QAccessibleInterface* child = Child(t.surface, t.control);
    ASSERT_NE(child, nullptr) << t.control;
    EXPECT_EQ(child->role(), t.role);
    const QString name = t.caption >= 0 ? InterfaceLanguage::TextIn(static_cast<CaptionLanguage>(t.language), t.caption)
                                        : t.name;
    EXPECT_EQ(child->text(QAccessible::Name), name);
    // Guards against a case where an empty expected name would match an empty accessible name.
    EXPECT_FALSE(name.isEmpty());
    // The child must report the very tree interface as its parent, and the tree must find the
    // child again, so navigation works in both directions.
    EXPECT_EQ(child->parent(), Tree(t.surface));
    EXPECT_GE(Tree(t.surface)->indexOfChild(child), 0);
}

// Control names count some steps from 0, while their accessible names count from 1: "LightLv0" is
// "BRIGHTNESS 1" and "BreathSpeed3" is "Breathing speed 4". "DPIColor1" is named as a profile
// colour and "DPIColor6" as a CPI colour.
INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleChildTest,
    testing::Values(ChildCase{kFrame, "BUTTON_APPLY", QAccessible::Button, 0, "Apply"},
                    ChildCase{kFrame, "BUTTON_APPLY", QAccessible::Button, 1, {}, 87},
                    ChildCase{kFrame, "Language", QAccessible::Button, 0, "Language: English"},
                    ChildCase{PageFrame::DpiPage, "Mode1", QAccessible::RadioButton, 0, "CPI level 1: 800"},
                    ChildCase{PageFrame::AdvPage, "Mode2", QAccessible::RadioButton, 1, QStringLiteral("CPI 档位 2：1600")},
                    ChildCase{kFrame, "Language", QAccessible::Button, 2, QStringLiteral("語言：中文(繁體)")},
                    ChildCase{kFrame, "Profile2", QAccessible::RadioButton, 0, "PROFILE 2"},
                    ChildCase{kFrame, "ADV Page", QAccessible::PageTab, 0, {}, 115},
                    ChildCase{kFrame, "ADV Page", QAccessible::PageTab, 2, {}, 115},
                    ChildCase{kFrame, "BUTTON_MIN", QAccessible::Button, 0, "Minimise"},
                    ChildCase{kFrame, "BUTTON_EXIT", QAccessible::Button, 1, QStringLiteral("关闭")},
                    ChildCase{PageFrame::AdvPage, "Slider Pointer Speed", QAccessible::Slider, 0,
                              "WINDOWS: POINTER SPEED"},
                    ChildCase{PageFrame::AdvPage, "Spin scroll speed", QAccessible::SpinBox, 1, {}, 90},
                    ChildCase{PageFrame::DpiPage, "DPI2", QAccessible::SpinBox, 0, "CPI 2"},
                    ChildCase{PageFrame::DpiPage, "DPIColor1", QAccessible::Button, 0, "PROFILE COLOR 1"},
                    ChildCase{PageFrame::DpiPage, "DPIColor6", QAccessible::Button, 0, "CPI COLOR 6"},
                    ChildCase{PageFrame::DpiPage, "Light", QAccessible::Slider, 0, "BRIGHTNESS"},
                    ChildCase{PageFrame::DpiPage, "DPICheck2", QAccessible::CheckBox, 0, "Use CPI level 2"},
                    ChildCase{PageFrame::DpiPage, "LightLv0", QAccessible::RadioButton, 0, "BRIGHTNESS 1"},
                    ChildCase{PageFrame::DpiPage, "Standard Mode", QAccessible::RadioButton, 1, QStringLiteral("常亮")},
                    ChildCase{PageFrame::DpiPage, "Breath Mode", QAccessible::RadioButton, 0, "Breathing light"},
                    ChildCase{PageFrame::DpiPage, "Breath Speed", QAccessible::Slider, 0, "Breathing speed"},
                    ChildCase{PageFrame::DpiPage, "BreathSpeed3", QAccessible::RadioButton, 0, "Breathing speed 4"},
                    ChildCase{PageFrame::AdvPage, "Enhance pointer precision", QAccessible::CheckBox, 2, {}, 91},
                    ChildCase{PageFrame::AdvPage, "Radio one page", QAccessible::RadioButton, 0, {}, 120},
                    ChildCase{PageFrame::AdvPage, "500Hz", QAccessible::RadioButton, 0, "500 Hz"},
                    ChildCase{PageFrame::HomePage, "Battery Notification", QAccessible::CheckBox, 1,
                              QStringLiteral("桌面通知")}));

// Every child of the frame and of each shown page must have a name that is not blank in each of
// the three languages. A child has no other identity, so the failure message gives its position.
TEST_F(AccessibleTreeTest, EveryShownControlHasANameInEachLanguage)
{
    for (const int language : {0, 1, 2}) {
        app->Shell.ChangeLanguage(language);
        for (int page = 0; page < MainWindow::kPageCount; ++page) {
            Show(page);
            for (const int surface : {kFrame, page}) {
                QAccessibleInterface* tree = Tree(surface);
                ASSERT_GT(tree->childCount(), 0) << "surface " << surface;
                for (int i = 0; i < tree->childCount(); ++i) {
                    QAccessibleInterface* child = tree->child(i);
                    EXPECT_FALSE(child->text(QAccessible::Name).trimmed().isEmpty())
                        << "child " << i << " of surface " << surface << " in language " << language << " at "
                        << child->rect().x() << "," << child->rect().y();
                }
            }
        }
    }
}

// A slider and the radios of its steps say the same step, as the screen
// shows them: from 1.
TEST_F(AccessibleTreeTest, LightSlidersSayTheStepTheirCheckedRadioIsNamedBy)
{
    Show(PageFrame::DpiPage);
    for (const auto& [slider, radios] : {std::pair{"Light", "LightLv"}, std::pair{"Breath Speed", "BreathSpeed"}}) {
        QAccessibleInterface* s = Child(PageFrame::DpiPage, slider);
        ASSERT_NE(s, nullptr) << slider;
        ASSERT_NE(s->valueInterface(), nullptr);
        EXPECT_EQ(s->valueInterface()->minimumValue().toInt(), 1);
        EXPECT_EQ(s->valueInterface()->maximumValue().toInt(), 4);
        s->valueInterface()->setCurrentValue(3);
        QAccessibleInterface* third = Child(PageFrame::DpiPage, std::string(radios) + "2");
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(third->state().checked) << slider << " set to 3 did not check the radio named 3";
        EXPECT_TRUE(third->text(QAccessible::Name).endsWith(" 3"));
        EXPECT_EQ(s->valueInterface()->currentValue().toInt(), 3);
    }
}

// A swatch is named by what its colour is for and described by the colour.
TEST_F(AccessibleTreeTest, SwatchesSayWhoseColourAndWhichColourInTheLanguage)
{
    // The colour is set both in every profile's LightColor and in every profile's first CPI level,
    // so the swatch shows yellow whichever of the two it draws.
    Show(PageFrame::DpiPage);
    // Yellow whichever colours the swatches show: the levels' or the profiles'.
    for (ProfileRecord& p : app->State.Profiles.Table) {
        p.LightColor = {9, 9, 0};
        p.CpiLevels[0].Red = 9;
        p.CpiLevels[0].Green = 9;
        p.CpiLevels[0].Blue = 0;
    }
    // Pages are refreshed so the swatches are drawn from the changed records before their
    // descriptions are read.
    app->Pages.RefreshPages();
    for (const auto& [language, colour] : {std::pair{0, QStringLiteral("yellow")}, std::pair{1, QStringLiteral("黄色")}}) {
        app->Shell.ChangeLanguage(language);
        QAccessibleInterface* swatch = Child(PageFrame::DpiPage, "DPIColor1");
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->text(QAccessible::Description), colour);
        EXPECT_TRUE(swatch->text(QAccessible::Name).endsWith(" 1"));
    }
}

// The name is the caption at index 137, then " 4: ", then the slot's current caption. That caption
// is read from the page, so the check holds whatever function Btn4 has.
TEST_F(AccessibleTreeTest, SlotsAreNamedByButtonAndFunctionInEachLanguage)
{
    Show(PageFrame::ButtonPage);
    for (const int language : {0, 1}) {
        app->Shell.ChangeLanguage(language);
        QAccessibleInterface* slot = Child(PageFrame::ButtonPage, "Btn4");
        ASSERT_NE(slot, nullptr);
        const QString function = CaptionOf(Page(PageFrame::ButtonPage), "Btn4");
        EXPECT_FALSE(function.isEmpty());
        EXPECT_EQ(slot->text(QAccessible::Name),
                  InterfaceLanguage::TextIn(static_cast<CaptionLanguage>(language), 137) + " 4: " + function);
    }
}

// The accessible item named `name` in `menu` or, through the items that
// open them, in its submenus.
QAccessibleInterface* MenuItemNamed(QAccessibleInterface* menu, const QString& name, int depth = 0)
{
    // Searches depth first: each item is checked, then its own children, before the next sibling.
    // The search stops at depth 4 and returns the first MenuItem whose name matches, or nullptr.
    for (int i = 0; menu != nullptr && depth < 4 && i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        if (item == nullptr)
            continue;
        if (item->role() == QAccessible::MenuItem && item->text(QAccessible::Name) == name)
            return item;
        if (QAccessibleInterface* inner = MenuItemNamed(item, name, depth + 1))
            return inner;
    }
    return nullptr;
}

TEST_F(AccessibleTreeTest, ASlotsMenuItemPressedByAScreenReaderGivesTheFunctionAndCloses)
{
    Show(PageFrame::ButtonPage);
    QAccessibleInterface* slot = Child(PageFrame::ButtonPage, "Btn4");
    ASSERT_NE(slot, nullptr);
    // As with a click, the press opens the slot's menu, but only once events are processed.
    slot->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();  // pressed once the press is answered
    QMenu& menu = app->Pages.Buttons().Menu();
    ASSERT_TRUE(menu.isVisible()) << "a press opens the slot's menu as a click does";

    // Edit > Copy, found by the names a screen reader reads.
    QAccessibleInterface* copy = MenuItemNamed(QAccessible::queryAccessibleInterface(&menu), app->Language.Text(36));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->actionInterface(), nullptr);
    // Choosing the item must close the menu and give Btn4 the chosen function. The slot's
    // accessible name then ends with that function's text.
    copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.isVisible()) << "the menu stayed open after its item was chosen";
    EXPECT_EQ(CaptionOf(Page(PageFrame::ButtonPage), "Btn4"), app->Language.Text(36));
    EXPECT_EQ(slot->text(QAccessible::Name), app->Language.Text(137) + " 4: " + app->Language.Text(36));
}

TEST_F(AccessibleTreeTest, StatesShowCheckedAndDisabledControls)
{
    // SelectProfile counts from 0, so index 2 is the control "Profile3".
    app->Pages.SelectProfile(2);
    QAccessibleInterface* third = Child(kFrame, "Profile3");
    QAccessibleInterface* first = Child(kFrame, "Profile1");
    ASSERT_NE(third, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(third->state().checked);
    EXPECT_TRUE(third->state().checkable);
    EXPECT_FALSE(first->state().checked);
    EXPECT_TRUE(first->state().focusable);

    Frame()->SetEnabled("BUTTON_APPLY", false);
    QAccessibleInterface* apply = Child(kFrame, "BUTTON_APPLY");
    ASSERT_NE(apply, nullptr);
    // A disabled control is reported disabled, is not focusable and offers no actions.
    EXPECT_TRUE(apply->state().disabled);
    EXPECT_FALSE(apply->state().focusable);
    EXPECT_TRUE(apply->actionInterface()->actionNames().isEmpty()) << "a disabled control offers nothing";
}

// The view of a hidden page reports no children and the invisible state, so Child finds none of
// its controls.
TEST_F(AccessibleTreeTest, OnlyTheShownPageHasChildren)
{
    Show(PageFrame::AdvPage);
    const int adv = Tree(PageFrame::AdvPage)->childCount();
    EXPECT_GT(adv, 0);
    EXPECT_EQ(Tree(PageFrame::DpiPage)->childCount(), 0);
    EXPECT_TRUE(Tree(PageFrame::DpiPage)->state().invisible);

    Show(PageFrame::DpiPage);
    EXPECT_EQ(Tree(PageFrame::AdvPage)->childCount(), 0);
    EXPECT_GT(Tree(PageFrame::DpiPage)->childCount(), 0);
    EXPECT_EQ(Child(PageFrame::AdvPage, "Slider Pointer Speed"), nullptr);
}

// A press on a tab switches the page, as a click does. The tab is then reported both checked and
// selected.
TEST_F(AccessibleTreeTest, PressOnATabSwitchesThePageAsAClickDoes)
{
    Show(PageFrame::ButtonPage);
    QAccessibleInterface* tab = Child(kFrame, "DPI Page");
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->actionInterface(), nullptr);
    EXPECT_TRUE(tab->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(app->Pages.CurrentPage(), PageFrame::DpiPage);
    EXPECT_TRUE(tab->state().checked);
    EXPECT_TRUE(tab->state().selected);
}

// The pointer speed slider runs from -5 to 5, and the stored value follows it: 4 is stored as 18,
// 3 as 16 and -5 as 1. The slider and the spin share one value, and a value outside the range is
// clamped, so -9 reads -5.
TEST_F(AccessibleTreeTest, SliderAndSpinTakeValuesAndSteps)
{
    Show(PageFrame::AdvPage);
    QAccessibleInterface* slider = Child(PageFrame::AdvPage, "Slider Pointer Speed");
    ASSERT_NE(slider, nullptr);
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), -5);
    EXPECT_EQ(value->maximumValue().toInt(), 5);
    value->setCurrentValue(4);
    EXPECT_EQ(value->currentValue().toInt(), 4);
    EXPECT_EQ(Shown().PointerSpeed.value(), 18) << "stored as a drag to 4 stores it";
    EXPECT_EQ(Page(PageFrame::AdvPage)->FindControl("Spin Pointer Speed")->SpinValue, 4);
    // Decrease moves one step, from 4 to 3, which is stored as 16.
    slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(Shown().PointerSpeed.value(), 16);

    QAccessibleInterface* spin = Child(PageFrame::AdvPage, "Spin Pointer Speed");
    ASSERT_NE(spin, nullptr);
    // Increase on the spin goes back from 3 to 4 and so to 18; the spin acts on the same setting
    // as the slider.
    spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(Shown().PointerSpeed.value(), 18);
    spin->valueInterface()->setCurrentValue(-5);
    EXPECT_EQ(Shown().PointerSpeed.value(), 1);
    spin->valueInterface()->setCurrentValue(-9);
    EXPECT_EQ(spin->valueInterface()->currentValue().toInt(), -5) << "held inside its range";
}

TEST_F(AccessibleTreeTest, SwatchCarriesItsColourAndBatteryItsLevel)
{
    Show(PageFrame::DpiPage);
    QAccessibleInterface* swatch = Child(PageFrame::DpiPage, "DPIColor1");
    ASSERT_NE(swatch, nullptr);
    // The colour as the swatch shows it, read from the picture, by a name
    // (its code read out says nothing to a listener).
    const SkinRect b = Page(PageFrame::DpiPage)->FindControl("DPIColor1")->MainZone.Bounds;
    // Samples the pixel at the centre of the swatch in the page's work image, to confirm the
    // swatch really shows a colour other than white.
    const QColor shown = Page(PageFrame::DpiPage)->WorkImage().pixelColor((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    EXPECT_NE(shown.name(), QColor(Qt::white).name()) << "the pixel read is the swatch's colour";
    EXPECT_FALSE(swatch->text(QAccessible::Description).isEmpty());
    EXPECT_FALSE(swatch->text(QAccessible::Description).startsWith(QLatin1Char('#')));
    EXPECT_NE(swatch->text(QAccessible::Description), QStringLiteral("white"));

    // With a level and charging, the name adds both; with an unknown level "?" it is just
    // "Battery".
    EXPECT_EQ(BatteryName(app->Language, "80%", true), "Battery 80%, charging");
    EXPECT_EQ(BatteryName(app->Language, "?", false), "Battery");
    QAccessibleInterface* battery = Child(kFrame, "Battery");
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->role(), QAccessible::ProgressBar);
    EXPECT_TRUE(battery->text(QAccessible::Name).startsWith("Battery"));
}

TEST_F(AccessibleTreeTest, APressIsAnsweredBeforeItActs)
{
    Show(PageFrame::ButtonPage);
    QAccessibleInterface* first = Child(PageFrame::ButtonPage, "Btn1");
    ASSERT_NE(first, nullptr);
    // doAction returns before the control acts, so no message box is open yet; the box appears
    // only after events are processed.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(dialogs.messages.empty()) << "the box the press opens would hold the caller's reply";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u) << "the refusal shows once the press is answered";
}

// Under a modal dialog, the controls behind it report disabled and offer no actions. A press made
// just before the dialog opened, and presses made while it is open, are all dropped.
TEST_F(AccessibleTreeTest, NothingBehindAModalDialogOrDuringAWriteActs)
{
    Show(PageFrame::ButtonPage);
    QAccessibleInterface* first = Child(PageFrame::ButtonPage, "Btn1");
    QAccessibleInterface* apply = Child(kFrame, "BUTTON_APPLY");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(apply, nullptr);
    // A press answered just before the dialog opened is dropped too.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    {
        // Scoped so the dialog is destroyed before the check that Apply is enabled again.
        QDialog modal(&app->Window);
        modal.setModal(true);
        modal.show();
        for (QAccessibleInterface* control : {first, apply}) {
            EXPECT_TRUE(control->state().disabled);
            EXPECT_TRUE(control->actionInterface()->actionNames().isEmpty());
            control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.messages.empty()) << "a control behind the dialog acted";
    }
    EXPECT_FALSE(apply->state().disabled) << "the dialog has gone";

    // A write greys nothing: the control the keyboard comes back to (as a
    // box closes) is not called unavailable, but it refuses to act.
    app->Window.LockInterface(false);
    EXPECT_FALSE(first->state().disabled) << "during a write";
    EXPECT_TRUE(first->state().focusable) << "during a write";
    EXPECT_TRUE(first->actionInterface()->actionNames().isEmpty()) << "during a write";
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty()) << "a control acted during a write";
    app->Window.LockInterface(true);
    EXPECT_FALSE(first->actionInterface()->actionNames().isEmpty());
}

// The DPI spin reports the CPI number it shows, not its step index, within 800 to 10000. A value
// that is not in the table snaps to the nearest entry, so 3100 becomes 3000, and the caption and
// Value text follow.
TEST_F(AccessibleTreeTest, SpinBoxesGiveTheNumbersTheyShow)
{
    Show(PageFrame::DpiPage);
    QAccessibleInterface* spin = Child(PageFrame::DpiPage, "DPI1");
    ASSERT_NE(spin, nullptr);
    QAccessibleValueInterface* value = spin->valueInterface();
    ASSERT_NE(value, nullptr);
    const TSkinButton* c = Page(PageFrame::DpiPage)->FindControl("DPI1");
    EXPECT_EQ(value->currentValue().toString(), CpiText(c->SpinValue)) << "the number shown, not the step";
    EXPECT_EQ(value->minimumValue().toInt(), 800);
    EXPECT_EQ(value->maximumValue().toInt(), 10000);
    ASSERT_FALSE(spin->state().disabled);
    value->setCurrentValue(3100);
    EXPECT_EQ(c->Caption, "3000") << "the nearest entry of the table";
    EXPECT_EQ(value->currentValue().toInt(), 3000);
    EXPECT_EQ(spin->text(QAccessible::Value), "3000");

    Show(PageFrame::HomePage);
    QAccessibleInterface* warning = Child(PageFrame::HomePage, "Battery Warning");
    ASSERT_NE(warning, nullptr);
    // The battery warning spin keeps 15 within its range of 5 to 30.
    warning->valueInterface()->setCurrentValue(15);
    EXPECT_EQ(warning->valueInterface()->currentValue().toInt(), 15);
    EXPECT_EQ(warning->valueInterface()->minimumValue().toInt(), 5);
    EXPECT_EQ(warning->valueInterface()->maximumValue().toInt(), 30);
}

// The battery is a single accessible object: its picture is not a second child. Its value runs
// from 0 to 100 but is an invalid QVariant while no level is known, and it offers no actions.
TEST_F(AccessibleTreeTest, TheBatteryIsOneObjectWithoutValueWhileUnknown)
{
    QAccessibleInterface* battery = Child(kFrame, "Battery");
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(Child(kFrame, "BatteryImage"), nullptr) << "its picture is no second object";
    ASSERT_NE(battery->valueInterface(), nullptr);
    EXPECT_EQ(battery->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(battery->valueInterface()->maximumValue().toInt(), 100);
    EXPECT_FALSE(battery->valueInterface()->currentValue().isValid()) << "no level is known yet";
    EXPECT_TRUE(battery->actionInterface()->actionNames().isEmpty());
}

} // namespace
} // namespace halcyrix::test
