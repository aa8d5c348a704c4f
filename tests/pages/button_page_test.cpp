// The button page: the function menu, the one-click rule, the labels, and
// the typical request from a click on "Btn4" to the commands the mouse gets.

#include "macros/event_sequence.h"
#include "macros/macro_library.h"
#include "profiles/assignment_templates.h"
#include "profiles/factory_profile.h"
#include "skin/skin.h"
#include "support/program_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace halcyrix::test {
namespace {

// Fixture that starts the program and plugs in a receiver before each test; its helpers take
// zero-based button indices and turn them into the one-based control names "Btn1" onward.
class ButtonPageTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        // Plug runs after Start, so the receiver joins a running program; the pointer does not own
        // the receiver and is kept so tests can read the commands its firmware received.
        mouse = &Plug();
    }

    TSkin* Buttons() const { return Page(PageFrame::ButtonPage); }
    ButtonAssignmentPage& Controller() const { return app->Pages.Buttons(); }
    // Opens the menu on a button and chooses an item in it.
    void Choose(int button, std::string_view item)
    {
        // The index is zero-based and the control names one-based, so Choose(3, ...) clicks
        // "Btn4".
        Click(Buttons(), "Btn" + std::to_string(button + 1));
        ASSERT_TRUE(Controller().Menu().isVisible()) << "no menu for Btn" << button + 1;
        QAction* action = Controller().MenuItem(item);
        ASSERT_NE(action, nullptr) << item;
        // The menu is closed before the action is triggered, so the choice is handled with no menu
        // showing.
        Controller().Menu().close();
        action->trigger();
        QCoreApplication::processEvents();  // the choice is queued
    }
    // Reads the slot from the profile shown on the page, so it reflects each choice as soon as the
    // queued events have run.
    const ButtonSlot& Slot(int button) const { return Shown().Buttons[static_cast<std::size_t>(button)]; }

    VirtualReceiver* mouse = nullptr;
};

// In the starting profile Btn1 holds the only click, so its menu is refused with a hint message
// that has an empty title; Btn2 opens the menu, MenuButton reports its zero-based index 1, and no
// second message appears.
TEST_F(ButtonPageTest, TheOnlyClickButtonShowsTheNoticeAnotherOpensTheMenu)
{
    Click(Buttons(), "Btn1");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].SkinFile, "skin_message_hint.ini");
    EXPECT_EQ(dialogs.messages[0].Text, QStringLiteral("At least one key must be \"click.\""));
    EXPECT_TRUE(dialogs.messages[0].Title.isEmpty());
    EXPECT_FALSE(Controller().Menu().isVisible());

    Click(Buttons(), "Btn2");
    EXPECT_TRUE(Controller().Menu().isVisible());
    EXPECT_EQ(Controller().MenuButton(), 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    Controller().Menu().close();
}

// Once Btn2 holds a left click, Btn1 is no longer the only click, so disabling it is accepted with
// no notice and its caption becomes "Disable".
TEST_F(ButtonPageTest, ClickMovesToAnotherButtonBeforeTheFirstIsDisabled)
{
    Choose(1, "MouseBtnLeft");
    EXPECT_EQ(Slot(1).Template, TemplateOf(kTemplateMouseBtnLeft));
    Choose(0, "KeyDisable");
    EXPECT_EQ(Slot(0).Template, TemplateOf(kTemplateKeyDisable));
    EXPECT_EQ(CaptionOf(Buttons(), "Btn1"), "Disable");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The loop starts at index 1 because Btn1 would give the one-click notice instead of a menu; the
// DpiCycle item shows only for index 6, which is "Btn7".
TEST_F(ButtonPageTest, CpiCycleIsOfferedForBtn7OnlyAndTheHiddenItemsNever)
{
    for (int button = 1; button < kButtonCount; ++button) {
        Click(Buttons(), "Btn" + std::to_string(button + 1));
        ASSERT_TRUE(Controller().Menu().isVisible()) << button;
        EXPECT_EQ(Controller().MenuItem("DpiCycle")->isVisible(), button == 6) << button;
        for (const char* hidden : {"DpiInc", "DpiDec", "FireKey", "Macro"})
            EXPECT_FALSE(Controller().MenuItem(hidden)->isVisible()) << hidden << " for " << button;
        Controller().Menu().close();
    }
}

TEST_F(ButtonPageTest, CopyOnBtn4TakesTheTemplateAndItsLabelInEveryLanguage)
{
    // The head is saved first so the test can show that choosing Copy replaces only the template.
    const SlotHead head = Slot(3).Head;
    Choose(3, "Copy");
    const AssignmentTemplate& t = Slot(3).Template;
    EXPECT_EQ(t.FunctionClass, kClassEditing);
    EXPECT_EQ(t.FunctionId, 36);
    EXPECT_EQ(t.EventCount, 4);
    EXPECT_EQ(t.CheckByte, CheckByteOf(4));
    EXPECT_EQ(t.PressMask[0], 0x03);
    const std::uint8_t events[] = {127, 3, 3, 127};  // L-CTRL down, C down, C up, L-CTRL up
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(t.EventCodes[static_cast<std::size_t>(k)], events[k]) << k;
    // The field checks above spell out the template that the library's Copy template must equal as
    // a whole.
    EXPECT_EQ(t, TemplateOf(kTemplateCopy));
    EXPECT_EQ(Slot(3).Head, head) << "the head stays";
    EXPECT_EQ(CaptionOf(Buttons(), "Btn4"), "Copy");

    // After the switch to language 1, the caption of function 36 is that language's text 36, and
    // the menu items are renamed from the same table.
    app->Shell.ChangeLanguage(1);
    EXPECT_EQ(CaptionOf(Buttons(), "Btn4"), app->Language.Text(36));
    EXPECT_NE(CaptionOf(Buttons(), "Btn4"), "Copy");
    EXPECT_EQ(Controller().MenuItem("Copy")->text(), app->Language.Text(36));
    EXPECT_EQ(Controller().MenuItem("Editor")->text(), app->Language.Text(11));
}

TEST_F(ButtonPageTest, DialogItemsOpenOnTheSlotAndOnlyOkChangesIt)
{
    // A button that holds a combination opens the dialog on it.
    ButtonSlot combo{};
    // The combination is built by hand from the HotKey template, the Ctrl flag and four events:
    // 127 down, 1 down, 1 up, 127 up; the page shows it as "Ctrl+A".
    combo.Template = TemplateOf(kTemplateHotKey);
    SetComboFlag(combo.Head, ComboFlag::Ctrl, true);
    AppendEvent(combo.Template, 127, true);
    AppendEvent(combo.Template, 1, true);
    AppendEvent(combo.Template, 1, false);
    AppendEvent(combo.Template, 127, false);
    Shown().Buttons[4] = combo;
    // The slot is written straight into the shown profile, so the pages must be refreshed before
    // the caption can change.
    app->Pages.RefreshPages();
    EXPECT_EQ(CaptionOf(Buttons(), "Btn5"), "Ctrl+A");

    Choose(4, "HotKey");
    ASSERT_EQ(dialogs.setupDialogs.size(), 1u);
    EXPECT_EQ(dialogs.setupDialogs[0].Kind, 0);
    EXPECT_EQ(dialogs.setupDialogs[0].SkinFile, "skin_combo.ini");
    // With no answer set, the dialog is cancelled: it got the button's own combination, and the
    // slot keeps it.
    EXPECT_EQ(dialogs.setupDialogs[0].Slot, combo);
    EXPECT_EQ(Slot(4), combo) << "Cancel leaves the slot";

    // A button with another function opens on the empty combination, head kept.
    Choose(3, "Copy");
    // The answer stands in for the user: it adds Alt and one key press and release, and returning
    // 1 accepts the dialog, so the slot changes only here.
    dialogs.setupAnswer = [](ButtonSlot& slot) {
        SetComboFlag(slot.Head, ComboFlag::Alt, true);
        AppendEvent(slot.Template, 131, true);
        AppendEvent(slot.Template, 131, false);
        return 1;
    };
    Choose(3, "HotKey");
    ASSERT_EQ(dialogs.setupDialogs.size(), 2u);
    // Btn4 held Copy, so the dialog starts from the empty HotKey template instead of the Copy
    // events.
    EXPECT_EQ(dialogs.setupDialogs[1].Slot.Template, TemplateOf(kTemplateHotKey));
    EXPECT_EQ(Slot(3).Template.FunctionClass, kClassComboKey);
    EXPECT_EQ(CaptionOf(Buttons(), "Btn4"), "Alt");
}

TEST_F(ButtonPageTest, TheDialogKindsAndTheMacroLabel)
{
    // Each repeat or macro item maps to its own dialog kind and skin file: kinds 1, 2 and 3, all
    // tried on Btn6.
    const struct {
        const char* item;
        int kind;
        const char* skin;
    } cases[] = {{"MouseBtnRepeat", 1, "skin_fire_button.ini"},
                 {"KeyboardRepeat", 2, "skin_keyboard.ini"},
                 {"MacroManagement", 3, "skin_macro_manager.ini"}};
    for (const auto& c : cases) {
        dialogs.setupDialogs.clear();
        Choose(5, c.item);
        ASSERT_EQ(dialogs.setupDialogs.size(), 1u) << c.item;
        EXPECT_EQ(dialogs.setupDialogs[0].Kind, c.kind) << c.item;
        EXPECT_EQ(dialogs.setupDialogs[0].SkinFile, c.skin) << c.item;
    }
    // No answer was set, so each dialog was cancelled, and Btn6 still equals button 5 of factory
    // profile 0.
    EXPECT_EQ(Slot(5), FactoryProfile(0).Buttons[5]) << "every dialog was cancelled";

    dialogs.setupAnswer = [](ButtonSlot& slot) {
        slot.Head.MacroName.setText(u"Reload sequence");
        AppendEvent(slot.Template, 21, true);
        return 1;
    };
    Choose(5, "MacroManagement");
    // The caption comes from the macro's name, not from the menu item's text.
    EXPECT_EQ(CaptionOf(Buttons(), "Btn6"), "Reload sequence") << "a macro shows its name, not \"Macro\"";
}

TEST_F(ButtonPageTest, MacroEditOpensTheManagerAndAssignsNothing)
{
    // Even an accepting answer that changes the function id must not reach the profile when the
    // dialog is opened from "Macro Edit".
    dialogs.setupAnswer = [](ButtonSlot& slot) {
        slot.Template.FunctionId = 99;
        return 1;
    };
    const ProfileRecord before = Shown();
    Click(Buttons(), "Macro Edit");
    ASSERT_EQ(dialogs.setupDialogs.size(), 1u);
    EXPECT_EQ(dialogs.setupDialogs[0].Kind, 3);
    EXPECT_EQ(dialogs.setupDialogs[0].Slot.Template, TemplateOf(kTemplateMacro));
    // The whole shown profile is compared, not just one slot.
    EXPECT_EQ(Shown(), before);
}

TEST_F(ButtonPageTest, HoveringAButtonShowsItsMousePicture)
{
    // The picture control is hidden; only its area on the page image is redrawn when a button is
    // hovered.
    const TSkinButton* picture = Buttons()->FindControl("MouseImage");
    const TSkinButton* btn3 = Buttons()->FindControl("Btn3");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(btn3, nullptr);
    EXPECT_FALSE(picture->Visible);
    // Btn3's image area is the picture's own bounds, so its highlight is drawn over the mouse
    // picture.
    EXPECT_EQ(btn3->ImageArea, picture->MainZone.Bounds);
    const QRect area = ToQRect(picture->MainZone.Bounds);
    const QImage plain = Buttons()->WorkImage().copy(area);
    EXPECT_EQ(plain, LoadSkinImage(app->SkinFolder() + "MouseImage/MouseImage0.jpg"));
    EXPECT_TRUE(btn3->OwnOverImage.isNull()) << "highlights are decoded when first shown";

    const SkinRect b = btn3->MainZone.Bounds;
    // The pointer is placed at the centre of Btn3, for example (20, 15) for bounds running from 10
    // to 30 and from 10 to 20.
    Buttons()->ProcessMouse((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2, true, false);
    EXPECT_EQ(Buttons()->WorkImage().copy(area), LoadSkinImage(app->SkinFolder() + "MouseImage/MouseImage3.jpg"))
        << "button 3 highlighted";
    Buttons()->MouseLeave();
    // Leaving the surface restores the plain picture pixel for pixel.
    EXPECT_EQ(Buttons()->WorkImage().copy(area), plain);
}

// A library macro given to a button through the manager: the button keeps
// its repeat mode, shows the macro's name, and Apply sends the events in the
// mouse's key numbers.
TEST_F(ButtonPageTest, AMacroFromTheManagerIsTheButtonsFunction)
{
    MacroLibrary library;
    // The macro is saved into the profile folder, so the real manager dialog lists it, as row 0 of
    // an empty library.
    library.Load(setup.Folders.ProfileFolder());
    ButtonSlot macro = NewMacroSlot();
    macro.Head.MacroName.setText(u"Reload");
    AppendEvent(macro.Template, 18, true);  // R
    AppendEvent(macro.Template, 18, false);
    library.AddMacro(macro);
    ASSERT_TRUE(library.Save(setup.Folders.ProfileFolder()));
    // A repeat mode is set on Btn6 beforehand so the test can show that taking the macro keeps it.
    Shown().Buttons[5].Head.RepeatMode = {0, 0, 1};

    // The real setup dialog runs here; the single shot is queued, so selecting row 0, clicking it
    // and pressing OK happen only once the dialog's own event loop is running.
    dialogs.setupForward = [this](int kind, const QString& skin, ButtonSlot& slot) {
        QTimer::singleShot(0, &app->Setup(), [this] {
            app->Setup().MacroList().setCurrentRow(0);
            emit app->Setup().MacroList().itemClicked(app->Setup().MacroList().item(0));
            Click(app->Setup().Surface(), "OK");
        });
        return app->Setup().RunSetupDialog(kind, skin, slot);
    };
    Choose(5, "MacroManagement");
    const ButtonSlot& slot = Slot(5);
    EXPECT_EQ(slot.Head.MacroName.text(), u"Reload");
    EXPECT_EQ(slot.Head.RepeatMode, (std::array<std::uint8_t, 3>{0, 0, 1})) << "the button's own repeat mode";
    EXPECT_EQ(CaptionOf(Buttons(), "Btn6"), "Reload");

    ASSERT_TRUE(ApplyAndWait());
    const auto& sent = mouse->Firmware().ReceivedCommands();
    // The stream for Btn6 starts here: index 5, two events, the check byte for 2, and press mask
    // 0x01; it is searched for because other commands come before it.
    const DeviceCommand head{0x51, 0, 5, 2, CheckByteOf(2), 0x01};
    const auto at = std::find(sent.begin(), sent.end(), head);
    ASSERT_NE(at, sent.end());
    // This keeps at[3] inside the received list before the three commands after the head are read.
    ASSERT_LT(at + 3, sent.end());
    EXPECT_EQ(at[1], (DeviceCommand{0x51, 4, 0, 0, 0, 0}));
    EXPECT_EQ(at[2], (DeviceCommand{0x51, 8, 0x14, 0x14, 0, 0})) << "R is key position 20";
    EXPECT_EQ(at[3], (DeviceCommand{0x52, 0x80, 0, 0, 0, 0}));
}

TEST_F(ButtonPageTest, UnpluggingTheReceiverEndsAnOpenDialog)
{
    int result = 0;
    // The lambda takes result by reference, so the test can see what the dialog returned after the
    // click's handling has finished.
    dialogs.setupForward = [&](int kind, const QString& skin, ButtonSlot& slot) {
        QTimer::singleShot(0, &app->Setup(), [&] {
            EXPECT_TRUE(app->Setup().isVisible());
            // The receiver is unplugged while the dialog is still open.
            controller.Unplug(*mouse);
        });
        result = app->Setup().RunSetupDialog(kind, skin, slot);
        return result;
    };
    Click(Buttons(), "Macro Edit");
    // An unplug ends the dialog with result 2, which is neither the cancel nor the OK seen in the
    // other tests.
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(app->Setup().isVisible());
    EXPECT_FALSE(app->Window.isVisible()) << "the window went to the tray";
}

// The Overview's typical request: Btn4 becomes "Copy", the polling rate
// 1000 Hz, and Apply writes it.
TEST_F(ButtonPageTest, CopyOnBtn4ThenApplySendsItsStreamAndTheModeAndLevels)
{
    // The rate is chosen on the advanced page before the button, and both changes go out in a
    // single Apply.
    Click(Page(PageFrame::AdvPage), "1000Hz");
    Choose(3, "Copy");
    ASSERT_TRUE(ApplyAndWait());
    // The mouse confirms the levels with "b"; the next resend tick sends the
    // profile's own rate once.
    ASSERT_TRUE(PumpUntil([&] { return mouse->Firmware().ReceivedCommands().size() >= 45; }, 5000));

    const std::vector<DeviceCommand>& got = mouse->Firmware().ReceivedCommands();
    // Shorthand for the check byte of a count, used in every expected command.
    const auto X = [](int n) { return CheckByteOf(static_cast<std::uint8_t>(n)); };
    std::vector<DeviceCommand> expected;
    // Btn1 to Btn3 each go out as one 0x53 command, with 0xFF, its check byte and one of these
    // closing bytes.
    const std::uint8_t singles[] = {0xB5, 0xB6, 0xB7};
    for (std::uint8_t j = 0; j < 3; ++j)
        expected.push_back({0x53, j, 0xFF, X(0xFF), singles[j], 0});
    // Button 4: index 3, four events, check byte, press mask 03; then L-CTRL
    // (3A), C (30), C, L-CTRL in the mouse's key numbers.
    expected.push_back({0x51, 0, 3, 4, X(4), 0x03});
    expected.push_back({0x51, 4, 0, 0, 0, 0});
    expected.push_back({0x51, 8, 0x3A, 0x30, 0x30, 0x3A});
    expected.push_back({0x52, 0x80, 0, 0, 0, 0});
    // Btn5, index 4, is again a single command.
    expected.push_back({0x53, 4, 0xFF, X(0xFF), 0xB9, 0});
    // A disabled button is sent as a four-command stream with one event and all key bytes zero.
    const auto disable = [&](std::uint8_t j) {
        expected.push_back({0x51, 0, j, 1, X(1), 0});
        expected.push_back({0x51, 4, 0, 0, 0, 0});
        expected.push_back({0x51, 8, 0, 0, 0, 0});
        expected.push_back({0x52, 0x80, 0, 0, 0, 0});
    };
    disable(5);
    // Btn7, index 6, is a single command whose other bytes are all zero.
    expected.push_back({0x53, 6, 0, 0, 0, 0});
    // Indices 7 to 12 are disabled as well, giving 13 slots in all and, with everything else, 45
    // commands: 3 + 5 + 1 + 28 + 1 + 1 + 6.
    for (std::uint8_t j = 7; j < 13; ++j)
        disable(j);
    expected.push_back({0x31, 0x04, 0x04, 0x20, 0, 0});  // 500 Hz until the mouse confirms
    const std::uint8_t cpiCodes[] = {0x04, 0x00, 0x01, 0x02, 0x05, 0x03};
    // The levels go out in the order 0, 2, 3, 4, 5, 1, each carrying its own code from the table
    // by level number.
    for (const std::uint8_t k : {0, 2, 3, 4, 5, 1})
        expected.push_back({0xB2, k, 9, 9, 0, cpiCodes[k]});
    expected.push_back({0x31, 0x08, 0x04, 0x20, 0, 0});  // then the profile's 1000 Hz
    // The sizes are asserted first so that got[i] stays in range in the loop.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "command " << i;
}


// Every item of the menu and its submenus is the button's width less 19
// pixels, in every language; a text too long for that is cut and shows
// whole as the item's tooltip, and is whole again once the menu closed.
TEST_F(ButtonPageTest, MenuItemsAreTheButtonsWidthLessNineteenWhateverTheirTexts)
{
    // The expected item width is taken from Btn2, the button the menu opens under.
    const int width = Buttons()->FindControl("Btn2")->MainZone.Bounds.Width() - 19;
    const std::pair<int, QString> longTexts[] = {
        {0, QStringLiteral("A macro manager whose name is far too long for any button of the page")},
        {1, QString::fromUtf8("一个名字长得任何按钮都放不下的宏管理器，名字还在继续变长")},
        {2, QString::fromUtf8("一個名字長得任何按鈕都放不下的巨集管理器，名字還在繼續變長")},
    };
    for (const auto& [language, whole] : longTexts) {
        SCOPED_TRACE(language);
        app->Shell.ChangeLanguage(language);
        QAction* item = Controller().MenuItem("MacroManagement");
        // The long text is set before the menu opens, so the cutting happens when the menu is
        // shown.
        item->setText(whole);
        Click(Buttons(), "Btn2");
        QMenu& menu = Controller().Menu();
        ASSERT_TRUE(menu.isVisible());
        QMenu* editor = QMenu::menuInAction(Controller().MenuItem("Editor"));
        // The editor submenu is never opened; polishing it gives real item geometry to measure.
        editor->ensurePolished();
        for (QMenu* m : {&menu, editor}) {
            for (QAction* a : m->actions()) {
                if (!a->isVisible())
                    continue;
                EXPECT_EQ(m->actionGeometry(a).width(), width) << a->objectName().toStdString();
                EXPECT_EQ(m->actionGeometry(a).height(), 19) << a->objectName().toStdString();
            }
        }
        // A cut text ends with the ellipsis character U+2026 and fits within the item width.
        EXPECT_TRUE(item->text().endsWith(QChar(0x2026))) << item->text().toStdString();
        EXPECT_LE(menu.fontMetrics().horizontalAdvance(item->text()), width);
        EXPECT_EQ(item->toolTip(), whole);
        EXPECT_EQ(Controller().MenuItem("MouseBtnLeft")->text(), app->Language.Text(13)) << "short texts stay whole";
        menu.close();
        // Closing the menu puts the whole text back, so the next language starts from a clean
        // item.
        EXPECT_EQ(item->text(), whole);
    }
}

// A menu opened under a control leaves the highlights of every surface as
// they are while it shows; they go once it has closed.
TEST_F(ButtonPageTest, HighlightsGoWhenTheMenuHasClosedNotWhileItShows)
{
    // Each opening pairs the control whose menu is opened with another surface and a control on it
    // that is hovered beforehand.
    struct Opening {
        TSkin* Surface;
        std::string_view Control;
        QMenu* Menu;
        TSkin* Highlighted;  // another surface, with the pointer over one of its controls
        std::string_view Under;
    };
    const Opening openings[] = {
        {Buttons(), "Btn2", &Controller().Menu(), Frame(), "Profile2"},
        {Frame(), "Language", &app->Pages.LanguageMenu(), Buttons(), "Btn5"},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.Control);
        const TSkinButton* under = o.Highlighted->FindControl(o.Under);
        ASSERT_NE(under, nullptr);
        const SkinRect& r = under->MainZone.Bounds;
        // The pointer goes to the centre of the other surface's control, which makes it
        // highlighted before the menu opens.
        o.Highlighted->ProcessMouse((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, true, false);
        ASSERT_TRUE(under->MainZone.Hover);
        Click(o.Surface, o.Control);
        ASSERT_TRUE(o.Menu->isVisible());
        // The menu under Language follows the same rule of the control's width less 19.
        EXPECT_EQ(o.Menu->actionGeometry(o.Menu->actions().front()).width(),
                  o.Surface->FindControl(o.Control)->MainZone.Bounds.Width() - 19);
        EXPECT_TRUE(under->MainZone.Hover) << "the menu is still open";
        o.Menu->close();
        // The highlight is cleared only once the menu has closed.
        EXPECT_FALSE(under->MainZone.Hover);
    }
}

} // namespace
} // namespace halcyrix::test
