// The skinned dialogs of the button functions, opened modally on the shipped
// skin and driven from inside their run: clicks on skin controls, and keys
// built as the X11 platform delivers them (the native scan code is the X
// keycode, evdev code + 8).

#include "dialogs/setup_dialog.h"

#include "macros/event_sequence.h"
#include "macros/slot_display_text.h"
#include "profiles/assignment_templates.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "support/temp_dir.h"
#include "texts/interface_language.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace halcyrix::test {
namespace {

// X keycodes.
constexpr int kA = 38, kB = 56, kC = 54, kF5 = 71, kLeft = 113, kKeypad4 = 83, kKeypadEnter = 104, kRightCtrl = 105;
// Keys that work the dialog itself; Stroke sends them with their Qt key as well as the keycode,
// unlike Key and Type.
constexpr int kTab = 23, kSpace = 65, kReturn = 36, kEscape = 9;

// Owns a temporary folder for the macro library, the interface language and a parent window, and
// builds one TFormSetup that every Run opens again. Message boxes are replaced by a callback that
// records each text and returns messageAnswer.
class SetupDialogTest : public testing::Test {
protected:
    SetupDialogTest()
    {
        // The dialog and the tests load and save the library in this folder, so it must exist
        // first.
        std::filesystem::create_directories(profiles);
        main.resize(900, 600);
    }

    // Runs a dialog and plays `steps` inside it; a dialog still open after 5 s
    // is cancelled and the test fails, so nothing hangs.
    int Run(int kind, ButtonSlot& slot, const std::function<void()>& steps)
    {
        // Indexed by kind, so kind must be below four and this order must follow the values of
        // TFormSetup's kinds.
        static const char* skins[] = {"skin_combo.ini", "skin_fire_button.ini", "skin_keyboard.ini",
                                      "skin_macro_manager.ini"};
        // Posted with zero delay, so the steps run once RunSetupDialog has shown the dialog and
        // entered its loop. steps is captured by reference, which holds because Run does not
        // return before the dialog ends.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            steps();
        });
        // A local timer, stopped when Run returns, so a dialog that closes in time never sees it
        // fire.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dialog, [this] {
            ADD_FAILURE() << "the dialog was still open";
            dialog.CancelDialog();
        });
        guard.start(5000);
        // The tests read 1 after OK and 2 after Cancel, Esc, a refused OK or a window close.
        return dialog.RunSetupDialog(kind, QString::fromLatin1(skins[kind]), slot);
    }

    void Click(std::string_view name)
    {
        TSkin* s = dialog.Surface();
        ASSERT_NE(s, nullptr);
        const TSkinButton* c = s->FindControl(name);
        ASSERT_NE(c, nullptr) << name;
        const SkinRect& r = c->MainZone.Bounds;
        // Aims at the centre of the control's main zone: for Left 10 and Right 30, x is 20.
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        s->ProcessMouse(0, 0, true, false);  // the pointer comes from elsewhere
        s->ProcessMouse(x, y, true, false);
        // At the centre the last argument goes false, true, false, so the control sees the pointer
        // arrive, then that argument set and cleared on the same spot.
        s->ProcessMouse(x, y, true, true);
        s->ProcessMouse(x, y, true, false);
    }

    // A key as the window system delivers it; whether it was swallowed
    // before any widget saw it.
    bool Key(QEvent::Type type, int xKeycode, bool autoRepeat = false)
    {
        // Key_unknown and empty text leave the native scan code, the X keycode, as the only clue,
        // so the dialog must name the key from it.
        QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, static_cast<quint32>(xKeycode), 0, 0, QString(),
                        autoRepeat);
        // Sent to the dialog's window rather than a widget, so it takes the same delivery a real
        // key does; the counter shows whether any widget got it.
        const int before = widgetKeys.seen;
        QCoreApplication::sendEvent(dialog.windowHandle(), &event);
        return widgetKeys.seen == before;
    }

    // Counts the key events that reach widgets.
    struct WidgetKeys : QObject {
        // Installed on the application, so the filter sees events sent to every object.
        WidgetKeys() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Only presses and releases addressed to widgets count; events for the QWindow itself
            // do not, so a key taken at window level leaves the count unchanged.
            if (watched->isWidgetType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
                ++seen;
            // Never filters anything out, so counting does not change what the dialog receives.
            return false;
        }
        int seen = 0;
    } widgetKeys;
    // One press and one release of the same key, neither marked as a repeat.
    void Type(int xKeycode)
    {
        Key(QEvent::KeyPress, xKeycode);
        Key(QEvent::KeyRelease, xKeycode);
    }

    // A key that works the dialog (Tab, Space, Enter, Esc), pressed and
    // released where the focus is, as the window system delivers it.
    void Stroke(Qt::Key key, int xKeycode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Both events carry the Qt key and modifiers; only Space gets text, a single blank.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, static_cast<quint32>(xKeycode), 0, 0,
                            key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QCoreApplication::sendEvent(dialog.windowHandle(), &event);
        }
    }
    // The name of the skin control holding keyboard focus, or empty when the focused widget is not
    // a skin view with a surface.
    std::string Focused() const
    {
        const auto* view = qobject_cast<SkinImageView*>(QApplication::focusWidget());
        return view != nullptr && view->Surface() != nullptr ? view->Surface()->KeyFocus() : std::string();
    }
    // At most 30 Tabs, so a control that Tab never reaches gives false instead of an endless loop.
    bool TabTo(std::string_view name)
    {
        for (int i = 0; i < 30 && Focused() != name; ++i)
            Stroke(Qt::Key_Tab, kTab);
        return Focused() == name;
    }

    // Each row's text and the code in its UserRole data; a press carries 0x100 added to the key's
    // code, so A pressed is 0x101 and released is 1.
    std::vector<std::pair<QString, int>> Rows()
    {
        std::vector<std::pair<QString, int>> rows;
        for (int i = 0; i < dialog.EventList().count(); ++i)
            rows.emplace_back(dialog.EventList().item(i)->text(),
                              dialog.EventList().item(i)->data(Qt::UserRole).toInt());
        return rows;
    }

    // A library with one macro of `events` key events (A, B, A, B ...).
    void WriteLibrary(std::initializer_list<const char16_t*> names, int events, bool delayFlag = false)
    {
        MacroLibrary library;
        // Loads first, so macros already in the file stay and the new ones are appended.
        library.Load(profiles);
        for (const char16_t* name : names) {
            ButtonSlot slot = NewMacroSlot();
            slot.Head.MacroName.setText(name);
            slot.Head.DelayFlag = delayFlag ? 1 : 0;
            // Codes alternate 1 and 2, and the press flag follows k % 4 < 2: k 0 and 1 press 1 and
            // 2, then k 2 and 3 release 1 and 2, and the pattern starts again.
            for (int k = 0; k < events; ++k)
                AppendEvent(slot.Template, static_cast<KeyCode>(k % 2 == 0 ? 1 : 2), k % 4 < 2);
            library.AddMacro(slot);
        }
        library.Save(profiles);
    }
    // A library whose macros each hold their own key, pressed and released.
    MacroLibrary WriteDistinctLibrary(std::initializer_list<const char16_t*> names)
    {
        // Removes any earlier file, so the library holds only these names, in this order.
        std::filesystem::remove(MacroLibrary::FilePath(profiles));
        MacroLibrary library;
        library.Load(profiles);
        // Macro i gets key i + 1: the first gets 1, the second 2.
        KeyCode key = 1;
        for (const char16_t* name : names) {
            ButtonSlot slot = NewMacroSlot();
            slot.Head.MacroName.setText(name);
            ClearEvents(slot.Template);  // as the manager stores a macro
            AppendEvent(slot.Template, key, true);
            AppendEvent(slot.Template, key, false);
            ++key;
            library.AddMacro(slot);
        }
        // The returned library is what later checks compare the dialog's slots and the saved file
        // with.
        EXPECT_TRUE(library.Save(profiles));
        return library;
    }
    std::vector<char> LibraryBytes() const
    {
        // Reads the whole file as bytes to compare before and after a dialog; a missing file gives
        // an empty vector.
        std::ifstream in(MacroLibrary::FilePath(profiles), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempDir dir;
    std::filesystem::path profiles = dir / "config";
    InterfaceLanguage language{0, QLocale(QLocale::English)};
    std::vector<QString> messages;
    // What the message callback returns; the delete tests rely on 1 letting the deletion go ahead.
    int messageAnswer = 1;
    // Parent of the dialog; it is declared before the dialog, so the dialog is destroyed first.
    QWidget main;
    // Built with the skin folder, the profiles folder, the language and the message callback; the
    // callback uses only the text argument.
    TFormSetup dialog{{QStringLiteral(SKIN_FOLDER "/"), profiles, &language,
                       [this](const QString&, const QString& text, const QString&, const QString&) {
                           messages.push_back(text);
                           return messageAnswer;
                       }},
                      &main};
};

// A slot set to the macro template and naming a macro; an empty name chooses no macro.
ButtonSlot MacroFor(const char16_t* name)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateMacro);
    slot.Head.MacroName.setText(name);
    return slot;
}

TEST_F(SetupDialogTest, RecordingTakesEachKeyOnceByItsOwnName)
{
    // An empty macro, so every row after recording comes from the keys sent below.
    WriteLibrary({u"Keys"}, 0);
    ButtonSlot slot = MacroFor(u"Keys");
    const int result = Run(TFormSetup::MacroManager, slot, [&] {
        // The manager opens on the slot's macro, which is the only row here.
        EXPECT_EQ(dialog.MacroList().currentRow(), 0);
        Click("BUTTON_Start_Record");
        EXPECT_TRUE(dialog.Recording());
        // A held key repeats its press; it is one press and one release.
        EXPECT_TRUE(Key(QEvent::KeyPress, kA)) << "a recorded key is swallowed";
        // A repeated release and two repeated presses, then the real release: only the first press
        // and the last release become rows.
        Key(QEvent::KeyRelease, kA, true);
        Key(QEvent::KeyPress, kA, true);
        Key(QEvent::KeyPress, kA, true);
        Key(QEvent::KeyRelease, kA);
        // Right Ctrl, keypad 4, Left arrow and keypad Enter, each of which the dialog must name
        // from its keycode alone.
        for (const int key : {kRightCtrl, kKeypad4, kLeft, kKeypadEnter})
            Type(key);
        Click("BUTTON_Start_Record");
        EXPECT_FALSE(dialog.Recording());
        Click("OK");
    });
    EXPECT_EQ(result, 1);
    // Ten rows, a press and a release for each of five keys; each press row carries the release
    // code plus 0x100, so R-CTRL is 0x180 and 128.
    const std::vector<std::pair<QString, int>> expected{
        {"A", 0x101},          {"A", 1},  {"R-CTRL", 0x180}, {"R-CTRL", 128}, {"NPAD 4", 0x161},
        {"NPAD 4", 97},        {"Left", 0x13C}, {"Left", 60}, {"NPAD Enter", 0x16C}, {"NPAD Enter", 108}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(slot.Template.EventCount, 10);
    // Event 2 is the R-CTRL press, the same 128 that its release row shows.
    EXPECT_EQ(slot.Template.EventCodes[2], 128);
    EXPECT_TRUE(IsPress(slot.Template, 2));
    EXPECT_FALSE(IsPress(slot.Template, 3));
}

TEST_F(SetupDialogTest, TheManagerWorkedByTheKeyboardAlone)
{
    WriteLibrary({u"Keys"}, 2);
    ButtonSlot slot = MacroFor(u"Keys");
    SetKeyboardMode(main, true);  // the main window was worked by the keyboard
    const int result = Run(TFormSetup::MacroManager, slot, [&] {
        EXPECT_EQ(Focused(), "OK") << "the keyboard starts on the default button";
        ASSERT_TRUE(TabTo("BUTTON_New"));
        // Space on the New control opens the name editor and gives it the focus.
        Stroke(Qt::Key_Space, kSpace);
        ASSERT_TRUE(dialog.NameEditor().isVisible());
        EXPECT_TRUE(dialog.NameEditor().hasFocus());
        QTest::keyClicks(&dialog.NameEditor(), QStringLiteral("Jump"));
        // Return confirms the name and hides the editor.
        Stroke(Qt::Key_Return, kReturn);
        EXPECT_FALSE(dialog.NameEditor().isVisible());
        ASSERT_TRUE(TabTo("BUTTON_Start_Record"));
        // Space starts recording; Type then sends A and B as keycodes only.
        Stroke(Qt::Key_Space, kSpace);
        ASSERT_TRUE(dialog.Recording());
        Type(kA);
        Type(kB);
        Stroke(Qt::Key_Escape, kEscape);
        EXPECT_FALSE(dialog.Recording()) << "Esc ends a recording begun from the keyboard";
        // Once recording has ended, Tab moves between controls again.
        ASSERT_TRUE(TabTo("OK"));
        Stroke(Qt::Key_Return, kReturn);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(QString::fromStdU16String(slot.Head.MacroName.text()), "Jump");
    // Neither the Space that began the recording nor the Esc that ended it.
    const std::vector<std::pair<QString, int>> expected{{"A", 0x101}, {"A", 1}, {"B", 0x102}, {"B", 2}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(slot.Template.EventCount, 4);
}

TEST_F(SetupDialogTest, EscEndsADialogAsCancelAndTabLeavesTheKeyFieldOnlyForTheKeyboard)
{
    ButtonSlot slot = MacroFor(u"Keys");
    // Esc alone ends the manager with 2, the Cancel result.
    EXPECT_EQ(Run(TFormSetup::MacroManager, slot, [&] { Stroke(Qt::Key_Escape, kEscape); }), 2);

    // Worked by the mouse, Tab is a key like any other for the key field.
    ButtonSlot key{};
    Run(TFormSetup::KeyboardKey, key, [&] {
        // Cleared first, so the text checked below comes only from this Tab.
        dialog.KeyField().clear();
        ASSERT_TRUE(dialog.KeyField().hasFocus());
        Stroke(Qt::Key_Tab, kTab);
        // In mouse mode the field records Tab under the name TAB and keeps the focus.
        EXPECT_EQ(dialog.KeyField().text(), "TAB");
        EXPECT_TRUE(dialog.KeyField().hasFocus());
        dialog.CancelDialog();
    });
    // The same dialog in keyboard mode, where Tab must move the focus out of the key field.
    SetKeyboardMode(main, true);
    Run(TFormSetup::KeyboardKey, key, [&] {
        ASSERT_TRUE(dialog.KeyField().hasFocus());
        Stroke(Qt::Key_Tab, kTab);
        EXPECT_FALSE(dialog.KeyField().hasFocus()) << "Tab moved on";
        EXPECT_NE(dialog.KeyField().text(), "TAB");
        Stroke(Qt::Key_Escape, kEscape);
    });
    // Esc closed the dialog, so nothing of it stays on screen.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SetupDialogTest, RecordingStopsAtFortyRowsOrThirtyNineWithTheDelayFlag)
{
    for (const bool delay : {false, true}) {
        // Each pass starts from a fresh folder, so the library holds only that pass's macro.
        std::filesystem::remove_all(profiles);
        std::filesystem::create_directories(profiles);
        // Six events, so the list that recording must empty is not empty to begin with.
        WriteLibrary({u"Long"}, 6, delay);
        ButtonSlot slot = MacroFor(u"Long");
        Run(TFormSetup::MacroManager, slot, [&] {
            Click("BUTTON_Start_Record");
            EXPECT_EQ(dialog.EventList().count(), 0) << "a fresh recording empties the list";
            // Twenty-five keys make fifty events, more than either limit, so recording must stop
            // by itself before the loop ends.
            for (int i = 0; i < 25; ++i)
                Type(i % 2 == 0 ? kA : kB);
            EXPECT_FALSE(dialog.Recording());
            EXPECT_FALSE(Key(QEvent::KeyPress, kC)) << "after the limit keys go through";
            Click("Cancel");
        });
        // Read after Cancel: the list still shows the recorded rows, 40, or 39 when the macro has
        // the delay flag.
        EXPECT_EQ(dialog.EventList().count(), delay ? 39 : 40) << "delay flag " << delay;
    }
}

TEST_F(SetupDialogTest, RecordingAfterARowInsertsThere)
{
    WriteLibrary({u"Five"}, 5);
    ButtonSlot slot = MacroFor(u"Five");
    Run(TFormSetup::MacroManager, slot, [&] {
        const auto before = Rows();
        ASSERT_EQ(before.size(), 5u);
        // Recording after row 2 places the new rows from row 3 onward.
        dialog.EventList().setCurrentRow(2);
        dialog.EditMenuItem("StartRecordAfter")->trigger();
        // C pressed and released, then F5 pressed without a release, give three rows at 3, 4 and
        // 5, eight in all.
        Key(QEvent::KeyPress, kC);
        Key(QEvent::KeyRelease, kC);
        Key(QEvent::KeyPress, kF5);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(rows[3].first, "C");
        // Row 4 is the C release, code 3, without the 0x100 of a press.
        EXPECT_EQ(rows[4].second, 3);
        EXPECT_EQ(rows[5].first, "F5");
        // The current row follows the last inserted event.
        EXPECT_EQ(dialog.EventList().currentRow(), 5);
        EXPECT_EQ(rows[6], before[3]);
        EXPECT_EQ(rows[7], before[4]);
        // Ends the recording before cancelling.
        Click("BUTTON_Start_Record");
        Click("Cancel");
    });
}

TEST_F(SetupDialogTest, KeysForAnotherApplicationAreNeitherRecordedNorSwallowed)
{
    WriteLibrary({u"Keys"}, 0);
    ButtonSlot slot = MacroFor(u"Keys");
    Run(TFormSetup::MacroManager, slot, [&] {
        Click("BUTTON_Start_Record");
        // Leaving for another application removes the hook; keys sent meanwhile reach widgets and
        // add no rows.
        dialog.ApplicationStateChanged(Qt::ApplicationInactive);
        EXPECT_FALSE(dialog.HookInstalled());
        EXPECT_FALSE(Key(QEvent::KeyPress, kA));
        Key(QEvent::KeyRelease, kA);
        EXPECT_EQ(dialog.EventList().count(), 0);
        dialog.ApplicationStateChanged(Qt::ApplicationActive);
        // Only B's press and release are recorded, giving two rows.
        Type(kB);
        EXPECT_EQ(dialog.EventList().count(), 2) << "coming back resumes capturing";
        Click("Cancel");
    });
}

TEST_F(SetupDialogTest, TheKeyFieldShowsAKeyAndSwallowsIt)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateKeyboardRepeat);  // as the menu item opens it
    const int result = Run(TFormSetup::KeyboardKey, slot, [&] {
        dialog.KeyField().setFocus();
        EXPECT_TRUE(dialog.KeyField().text().isEmpty()) << "the keyboard function opens empty";
        EXPECT_TRUE(Key(QEvent::KeyPress, kF5));
        EXPECT_EQ(dialog.KeyField().text(), "F5");
        // The field's tag holds the code that OK stores as SingleKey, 73 for F5.
        EXPECT_EQ(dialog.KeyField().property("tag").toInt(), 73);
        EXPECT_TRUE(Key(QEvent::KeyRelease, kF5));
        EXPECT_EQ(dialog.KeyField().text(), "F5") << "the release changes nothing";
        // This dialog's repeat field caps at 20: 30 becomes 20, while 0 is kept.
        dialog.RepeatField().setText(QStringLiteral("30"));
        EXPECT_EQ(dialog.RepeatField().text(), "20");
        dialog.RepeatField().setText(QStringLiteral("0"));
        Click("OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slot.Template.FunctionClass, kClassKeyboardKey);
    EXPECT_EQ(slot.Template.SingleKey, 73);
    EXPECT_EQ(slot.Head.RepeatCount, 0);
    const auto caption = [this](int i) { return language.Text(i); };
    EXPECT_EQ(SlotDisplayText(SlotTextMode::KeyboardKey, slot, caption), "F5");

    // Reopened, it shows what it stored; A three times replaces the single key.
    Run(TFormSetup::KeyboardKey, slot, [&] {
        // Reopened, the dialog shows the stored key and repeat count.
        EXPECT_EQ(dialog.KeyField().text(), "F5");
        EXPECT_EQ(dialog.RepeatField().text(), "0");
        dialog.KeyField().setFocus();
        Type(kA);
        // A repeat count of 3 stores the key as events instead: three presses and three releases
        // of A, with SingleKey 0.
        dialog.RepeatField().setText(QStringLiteral("3"));
        Click("OK");
    });
    EXPECT_EQ(slot.Template.SingleKey, 0);
    EXPECT_EQ(slot.Head.RepeatCount, 3);
    ASSERT_EQ(slot.Template.EventCount, 6);
    // Even events are presses and odd ones releases, all of code 1.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(slot.Template.EventCodes[static_cast<std::size_t>(k)], 1);
        EXPECT_EQ(IsPress(slot.Template, k), k % 2 == 0);
    }
}

TEST_F(SetupDialogTest, AKeyWithoutANumberIsRefusedByNameNotDroppedSilently)
{
    // X keycodes of the ISO key beside left Shift, Henkan and Yen.
    constexpr int kIso = 94, kHenkan = 100, kYen = 132;
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateKeyboardRepeat);
    Run(TFormSetup::KeyboardKey, slot, [&] {
        dialog.KeyField().setFocus();
        Type(kF5);
        EXPECT_TRUE(Key(QEvent::KeyPress, kIso)) << "the key still goes nowhere else";
        Key(QEvent::KeyRelease, kIso);
        // QTRY_COMPARE runs the event loop until the message arrives or its timeout passes.
        QTRY_COMPARE(messages.size(), 1u);
        EXPECT_EQ(messages[0], "The key \u201C102nd key\u201D cannot be used.");
        EXPECT_EQ(dialog.KeyField().text(), "F5") << "the field keeps the key it had";
        EXPECT_EQ(dialog.KeyField().property("tag").toInt(), 73);
        Click("OK");
    });
    // OK still stores the earlier F5.
    EXPECT_EQ(slot.Template.SingleKey, 73);

    WriteLibrary({u"Keys"}, 0);
    ButtonSlot macro = MacroFor(u"Keys");
    messages.clear();
    Run(TFormSetup::MacroManager, macro, [&] {
        Click("BUTTON_Start_Record");
        Type(kA);
        // Henkan is refused during recording too, without ending the recording.
        Type(kHenkan);
        QTRY_COMPARE(messages.size(), 1u);
        EXPECT_EQ(messages[0], "The key \u201CHenkan\u201D cannot be used.");
        // The layout's own character names the key where it types one.
        QKeyEvent yen(QEvent::KeyPress, Qt::Key_yen, Qt::NoModifier, kYen, 0, 0, QStringLiteral("\u00A5"));
        QCoreApplication::sendEvent(dialog.windowHandle(), &yen);
        Key(QEvent::KeyRelease, kYen);
        QTRY_COMPARE(messages.size(), 2u);
        EXPECT_EQ(messages[1], "The key \u201C\u00A5 (Yen)\u201D cannot be used.");
        EXPECT_TRUE(dialog.Recording()) << "the recording goes on";
        Click("BUTTON_Start_Record");
        Click("OK");
    });
    // Only A made rows; Henkan and Yen added nothing.
    const std::vector<std::pair<QString, int>> onlyA{{"A", 0x101}, {"A", 1}};
    EXPECT_EQ(Rows(), onlyA);
}

TEST_F(SetupDialogTest, AReleaseWhosePressWasNotSeenIsNotRecorded)
{
    constexpr int kPrint = 107;
    WriteLibrary({u"Keys"}, 0);
    ButtonSlot slot = MacroFor(u"Keys");
    Run(TFormSetup::MacroManager, slot, [&] {
        Click("BUTTON_Start_Record");  // begun with the mouse
        Key(QEvent::KeyRelease, kPrint);  // the window manager took the press
        Type(kA);
        // B is pressed before the application goes inactive and comes back, and released after;
        // its press was seen, so the release is kept.
        Key(QEvent::KeyPress, kB);
        dialog.ApplicationStateChanged(Qt::ApplicationInactive);
        dialog.ApplicationStateChanged(Qt::ApplicationActive);
        Key(QEvent::KeyRelease, kB);  // pressed before, released after another application
        // A release of C whose press was never seen adds no row.
        Key(QEvent::KeyRelease, kC);
        Click("BUTTON_Start_Record");
        Click("OK");
    });
    const std::vector<std::pair<QString, int>> expected{{"A", 0x101}, {"A", 1}, {"B", 0x102}, {"B", 2}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(slot.Template.EventCount, 4);
}

TEST_F(SetupDialogTest, TheKeyFieldIsOfferedToNoInputMethod)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateKeyboardRepeat);
    Run(TFormSetup::KeyboardKey, slot, [&] {
        dialog.KeyField().setFocus();
        Type(kF5);
        // Asks the field itself whether it accepts input methods.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(&dialog.KeyField(), &query);
        EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
        EXPECT_FALSE(dialog.KeyField().testAttribute(Qt::WA_InputMethodEnabled));
        // Text an input method or a dead key would commit never reaches it.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\u963F\u5E03"));
        // Sent straight to the field rather than the window, so the field's own handling is what
        // gets tested.
        QCoreApplication::sendEvent(&dialog.KeyField(), &commit);
        EXPECT_EQ(dialog.KeyField().text(), "F5");
        Click("OK");
    });
    EXPECT_EQ(slot.Template.SingleKey, 73);
}

TEST_F(SetupDialogTest, ANameTypedOrPastedIsStoredAsWholePrintableCharacters)
{
    WriteLibrary({u"Fire"}, 2);
    ButtonSlot slot = MacroFor(u"");
    // One character stored as two UTF-16 units, which the cases below measure against the limit.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The cases measure a limit of 15 UTF-16 units. Fourteen letters leave one unit, too few for
    // the emoji's two, so the emoji and the x after it go; thirteen leave two, so it stays. In the
    // third case the e would fit as unit 15 but its accent would not, so both go. Control
    // characters and the NUL are removed, and the user is told.
    const struct {
        QString pasted;
        QString shown;
        bool told;
    } cases[] = {
        {QStringLiteral("abcdefghijklmn") + emoji + QStringLiteral("x"), QStringLiteral("abcdefghijklmn"), false},
        {QStringLiteral("abcdefghijklm") + emoji, QStringLiteral("abcdefghijklm") + emoji, false},
        // e and a combining acute: the accent does not stay behind alone.
        {QStringLiteral("ABCDEFGHIJKLMNe\u0301"), QStringLiteral("ABCDEFGHIJKLMN"), false},
        {QStringLiteral("two\nlines\tand"), QStringLiteral("twolinesand"), true},
        {QString::fromUtf16(u"shown\0hidden", 12), QStringLiteral("shownhidden"), true},
    };
    Run(TFormSetup::MacroManager, slot, [&] {
        for (const auto& c : cases) {
            Click("BUTTON_New");
            QApplication::clipboard()->setText(c.pasted);
            // Pastes the clipboard into the editor as Ctrl+V would.
            QTest::keyClick(&dialog.NameEditor(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(dialog.NameEditor().text(), c.shown);
            // told says whether the dialog showed a notice about removed characters.
            EXPECT_EQ(!dialog.NameNotice().isEmpty(), c.told) << c.shown.toStdString();
            // Return confirms each name before the next New.
            QTest::keyClick(&dialog.NameEditor(), Qt::Key_Return);
        }
        Click("OK");
    });
    // The saved library lists Fire first, then each new name in the order it was added.
    std::vector<QString> expected{QStringLiteral("Fire")};
    for (const auto& c : cases)
        expected.push_back(c.shown);
    MacroLibrary saved;
    ASSERT_EQ(saved.Load(profiles).State, StoredFileState::Loaded);
    std::vector<QString> names;
    for (const std::u16string& name : saved.Names())
        names.push_back(QString::fromStdU16String(name));
    EXPECT_EQ(names, expected);
    // Opened again, the list shows the names as they were typed.
    Run(TFormSetup::MacroManager, slot, [&] {
        // Reopened, the list shows the same names in the same order.
        ASSERT_EQ(dialog.MacroList().count(), static_cast<int>(expected.size()));
        for (int i = 0; i < dialog.MacroList().count(); ++i)
            EXPECT_EQ(dialog.MacroList().item(i)->text(), expected[static_cast<std::size_t>(i)]);
        Click("Cancel");
    });
}

TEST_F(SetupDialogTest, AKeyboardKeyNeedsAKey)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateKeyboardRepeat);
    // OK with no key gives the Cancel result and leaves the slot as it was.
    const ButtonSlot before = slot;
    EXPECT_EQ(Run(TFormSetup::KeyboardKey, slot, [&] { Click("OK"); }), 2);
    EXPECT_EQ(slot, before);
}

TEST_F(SetupDialogTest, MouseClicks)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateMouseBtnRepeat);
    Run(TFormSetup::MouseClick, slot, [&] {
        // The button control's caption shows the chosen mouse button, LB for this template.
        EXPECT_EQ(dialog.Surface()->FindControl("btn")->Caption, "LB");
        Click("btn");
        EXPECT_TRUE(dialog.ButtonMenu().isVisible());
        dialog.ButtonMenu().close();
        // The menu's second action chooses the button shown as RB.
        dialog.ButtonMenu().actions().at(1)->trigger();
        EXPECT_EQ(dialog.Surface()->FindControl("btn")->Caption, "RB");
        dialog.RepeatField().setText(QStringLiteral("0"));
        Click("OK");
    });
    // A repeat of 0 stores the button as SingleKey, 136 here.
    EXPECT_EQ(slot.Template.SingleKey, 136);
    const auto caption = [this](int i) { return language.Text(i); };
    EXPECT_EQ(SlotDisplayText(SlotTextMode::MouseClick, slot, caption), "RB Click");

    Run(TFormSetup::MouseClick, slot, [&] {
        EXPECT_EQ(dialog.Surface()->FindControl("btn")->Caption, "RB");
        EXPECT_EQ(dialog.RepeatField().text(), "0");
        // The third action with a repeat of 2 stores two presses and two releases of code 137 and
        // clears SingleKey.
        dialog.ButtonMenu().actions().at(2)->trigger();
        dialog.RepeatField().setText(QStringLiteral("2"));
        Click("OK");
    });
    EXPECT_EQ(slot.Template.SingleKey, 0);
    ASSERT_EQ(slot.Template.EventCount, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slot.Template.EventCodes[static_cast<std::size_t>(k)], 137);
        EXPECT_EQ(IsPress(slot.Template, k), k % 2 == 0);
    }
}

TEST_F(SetupDialogTest, CombinationKeys)
{
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateHotKey);
    Run(TFormSetup::ComboKey, slot, [&] {
        // Ctrl and Shift are check controls on the skin; the key comes from the field.
        Click("Ctrl");
        Click("Shift");
        dialog.KeyField().setFocus();
        Type(kA);
        Click("OK");
    });
    // Each code is pressed in turn, then released in reverse order.
    const KeyCode events[] = {127, 129, 1, 1, 129, 127};
    ASSERT_EQ(slot.Template.EventCount, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(slot.Template.EventCodes[static_cast<std::size_t>(k)], events[k]) << k;
        EXPECT_EQ(IsPress(slot.Template, k), k < 3) << k;
    }
    // The first five bytes of the name field hold the combination's flags; after Ctrl and Shift,
    // the second and third are set.
    const auto& flags = slot.Head.MacroName.bytes();
    EXPECT_EQ((std::array{flags[0], flags[1], flags[2], flags[3], flags[4]}),
              (std::array<std::uint8_t, 5>{0, 1, 1, 0, 0}));
    const auto caption = [this](int i) { return language.Text(i); };
    EXPECT_EQ(SlotDisplayText(SlotTextMode::ComboKey, slot, caption), "Ctrl+Shift+A");

    // Reopened on the combination; then Win alone.
    Run(TFormSetup::ComboKey, slot, [&] {
        EXPECT_EQ(dialog.KeyField().text(), "A");
        EXPECT_TRUE(dialog.Surface()->IsChecked("Ctrl"));
        // Unchecks Ctrl and Shift and checks Win.
        Click("Ctrl");
        Click("Shift");
        Click("Win+");
        // A tag of 0 clears the key and leaves Win alone: one press and one release of 133.
        dialog.KeyField().setProperty("tag", 0);
        Click("OK");
    });
    ASSERT_EQ(slot.Template.EventCount, 2);
    EXPECT_EQ(slot.Template.EventCodes[0], 133);
    EXPECT_EQ(SlotDisplayText(SlotTextMode::ComboKey, slot, caption), "Win");

    // Neither key nor modifier: nothing changes.
    const ButtonSlot before = slot;
    // Clicking Win+ again unchecks it, leaving neither key nor modifier, so OK gives 2.
    EXPECT_EQ(Run(TFormSetup::ComboKey, slot, [&] {
                  Click("Win+");
                  dialog.KeyField().setProperty("tag", 0);
                  Click("OK");
              }),
              2);
    EXPECT_EQ(slot, before);
}

TEST_F(SetupDialogTest, NamingANewMacro)
{
    WriteLibrary({u"Fire", u"Reload"}, 2);
    ButtonSlot slot = MacroFor(u"");
    Run(TFormSetup::MacroManager, slot, [&] {
        // Each new macro opens the name editor with OK disabled until the name is settled; the key
        // sent decides how the editing ends.
        const auto newMacro = [&](const QString& name, int key) {
            Click("BUTTON_New");
            EXPECT_TRUE(dialog.NameEditor().isVisible());
            EXPECT_FALSE(dialog.Surface()->FindControl("OK")->Enabled) << "OK waits for the name";
            dialog.NameEditor().setText(name);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog.NameEditor(), &press);
            EXPECT_FALSE(dialog.NameEditor().isVisible());
        };
        // Reload is taken, so the new row is dropped and the existing Reload, row 1, is chosen.
        newMacro(QStringLiteral("Reload"), Qt::Key_Return);
        EXPECT_EQ(dialog.MacroList().count(), 2) << "a taken name: the new row goes";
        EXPECT_EQ(dialog.MacroList().currentRow(), 1) << "and the macro with the name is chosen";
        // Esc cancels the name, so no row is added.
        newMacro(QStringLiteral("Jump"), Qt::Key_Escape);
        EXPECT_EQ(dialog.MacroList().count(), 2);
        // An empty name confirmed with Return adds no row either.
        newMacro(QString(), Qt::Key_Return);
        EXPECT_EQ(dialog.MacroList().count(), 2);
        // Key_Enter confirms as Return does; the seventeen characters are cut to the first
        // fifteen.
        newMacro(QStringLiteral("Jump and crouch!!"), Qt::Key_Enter);
        ASSERT_EQ(dialog.MacroList().count(), 3);
        EXPECT_EQ(dialog.MacroList().item(2)->text(), "Jump and crouch") << "15 characters";
        EXPECT_TRUE(dialog.Surface()->FindControl("OK")->Enabled);
        Click("OK");
    });
    MacroLibrary saved;
    saved.Load(profiles);
    EXPECT_EQ(saved.Count(), 3) << "OK saves the library";
    EXPECT_EQ(saved.FindMacroByName(u"Jump and crouch"), 2);
    EXPECT_EQ(saved.MacroAt(2).Head.RepeatMode, (std::array<std::uint8_t, 3>{1, 0, 0}))
        << "opened on its own, the manager gives a new macro the first repeat mode";
}

TEST_F(SetupDialogTest, CancelLeavesTheFileAndAFullLibraryHasNoNew)
{
    std::vector<const char16_t*> names;
    static std::vector<std::u16string> storage;
    storage.clear();
    // Names M00 to M99, the tens digit and then the units, so i = 5 gives M05 at row 5.
    for (int i = 0; i < 100; ++i)
        storage.push_back(u"M" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) +
                          std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    MacroLibrary library;
    library.Load(profiles);
    for (const auto& name : storage) {
        ButtonSlot s = NewMacroSlot();
        s.Head.MacroName.setText(name);
        library.AddMacro(s);
    }
    // A hundred macros fill the library, so New starts disabled.
    library.Save(profiles);
    const std::vector<char> before = LibraryBytes();
    ButtonSlot slot = MacroFor(u"M05");
    // The delete question is answered with 1, so the deletion goes ahead.
    messageAnswer = 1;
    Run(TFormSetup::MacroManager, slot, [&] {
        EXPECT_EQ(dialog.MacroList().currentRow(), 5);
        EXPECT_FALSE(dialog.Surface()->FindControl("BUTTON_New")->Enabled);
        // Delete asks first; after it, 99 macros leave room and New is enabled again.
        Click("BUTTON_Delete");
        EXPECT_EQ(dialog.MacroList().count(), 99);
        EXPECT_TRUE(dialog.Surface()->FindControl("BUTTON_New")->Enabled);
        Click("Cancel");
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Sure to delete the selected macro?");
    // Cancel dropped the deletion, so the file's bytes are those from before.
    EXPECT_EQ(LibraryBytes(), before);
}

TEST_F(SetupDialogTest, TheEventListMenu)
{
    WriteLibrary({u"Five", u"Long"}, 5);
    ButtonSlot slot = MacroFor(u"Five");
    Run(TFormSetup::MacroManager, slot, [&] {
        const auto before = Rows();
        dialog.EventList().setCurrentRow(2);
        // Inserts a left click at row 2, its press at 2 and its release at 3, moving the old row 2
        // to 4.
        dialog.EditMenuItem("LeftClick")->trigger();
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[2], (std::pair<QString, int>{"Left", 0x100 | 135}));
        EXPECT_EQ(rows[3], (std::pair<QString, int>{"Left", 135}));
        EXPECT_EQ(rows[4], before[2]);

        // Another macro and back: the unsaved edits are gone.
        dialog.MacroList().setCurrentRow(1);
        emit dialog.MacroList().itemClicked(dialog.MacroList().item(1));
        dialog.MacroList().setCurrentRow(0);
        emit dialog.MacroList().itemClicked(dialog.MacroList().item(0));
        // Coming back loads the macro from the library again, without the inserted click.
        EXPECT_EQ(Rows(), before);

        // The repeat field in the manager is 1..255.
        dialog.RepeatField().setText(QStringLiteral("0"));
        EXPECT_EQ(dialog.RepeatField().text(), "1");
        dialog.RepeatField().setText(QStringLiteral("300"));
        EXPECT_EQ(dialog.RepeatField().text(), "255");
        Click("Cancel");
    });
}

TEST_F(SetupDialogTest, ALongListOffersOnlyDelete)
{
    // A macro of 39 events.
    WriteLibrary({u"Long"}, 39);
    ButtonSlot slot = MacroFor(u"Long");
    Run(TFormSetup::MacroManager, slot, [&] {
        dialog.EventList().setCurrentRow(3);
        const QPoint at = dialog.EventList().visualItemRect(dialog.EventList().item(3)).center();
        // Emitting the signal opens the context menu for row 3, as a right click would.
        emit dialog.EventList().customContextMenuRequested(at);
        EXPECT_TRUE(dialog.EditMenu().isVisible());
        // With 39 rows, every insertion and delay item is hidden and only Delete stays visible.
        for (const char* hidden : {"StartRecordBefore", "StartRecordAfter", "InsertMouseEvent", "InsertDelay",
                                   "EditDelay"})
            EXPECT_FALSE(dialog.EditMenuItem(hidden)->isVisible()) << hidden;
        EXPECT_TRUE(dialog.EditMenuItem("Delete")->isVisible());
        dialog.EditMenu().close();
        Click("Cancel");
    });
}

// However another macro gets chosen, the working slot follows it: OK stores
// each macro's own name and events under its own row.
TEST_F(SetupDialogTest, AMacroChosenWithoutAClickIsTheOneOkStores)
{
    // One way to change the chosen macro: the macro the dialog opens on, the action on the list,
    // and the row that action should leave chosen.
    struct Way {
        const char* Name;
        const char16_t* OpenedOn;
        std::function<void(QListWidget&)> Choose;
        int Chosen;
    };
    const auto rowCentre = [](QListWidget& list, int row) { return list.visualItemRect(list.item(row)).center(); };
    // The library holds Fire, Jump and Reload at rows 0, 1 and 2; typing re picks Reload, and a
    // press on row 0 released on row 2 picks row 2.
    const Way ways[] = {
        {"arrow down", u"Fire", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Down); }, 1},
        {"end", u"Fire", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_End); }, 2},
        {"home", u"Reload", [](QListWidget& l) { QTest::keyClick(&l, Qt::Key_Home); }, 0},
        {"type-ahead", u"Fire", [](QListWidget& l) { QTest::keyClicks(&l, QStringLiteral("re")); }, 2},
        {"press on one row, release on another", u"Fire",
         [&](QListWidget& l) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, rowCentre(l, 0));
             QTest::mouseMove(l.viewport(), rowCentre(l, 2));
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, rowCentre(l, 2));
         },
         2},
    };
    const MacroLibrary library = WriteDistinctLibrary({u"Fire", u"Jump", u"Reload"});
    const std::vector<char> before = LibraryBytes();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        ButtonSlot slot = MacroFor(way.OpenedOn);  // the manager on its own: no repeat mode of a button
        const int result = Run(TFormSetup::MacroManager, slot, [&] {
            way.Choose(dialog.MacroList());
            EXPECT_EQ(dialog.MacroList().currentRow(), way.Chosen);
            EXPECT_EQ(dialog.WorkingSlot(), library.MacroAt(way.Chosen)) << "shown at once";
            Click("OK");
        });
        EXPECT_EQ(result, 1);
        // OK hands the slot the chosen macro, equal to the stored one.
        EXPECT_EQ(slot, library.MacroAt(way.Chosen));
        EXPECT_EQ(LibraryBytes(), before) << "every macro as it was";
    }
}

// The manager's own choices (filling the list, New, Delete, the end of a
// recording) are no user's: each shows the macro it chose, and the list
// left chosen by an earlier opening does not choose for the next one.
TEST_F(SetupDialogTest, TheManagersOwnChoicesShowTheMacroTheyChose)
{
    const MacroLibrary library = WriteDistinctLibrary({u"Fire", u"Jump", u"Reload"});
    ButtonSlot slot = MacroFor(u"Jump");
    // A repeat mode the manager must keep for this button instead of giving its own.
    slot.Head.RepeatMode = {0, 0, 1};
    Run(TFormSetup::MacroManager, slot, [&] {
        // Leaves row 2 chosen and cancels, so the next opening finds that row selected in the
        // list.
        dialog.MacroList().setCurrentRow(2);
        Click("Cancel");
    });
    int result = Run(TFormSetup::MacroManager, slot, [&] {
        EXPECT_EQ(dialog.MacroList().currentRow(), 1) << "the button's macro, not the row left chosen";
        EXPECT_EQ(dialog.WorkingSlot().Head.MacroName.text(), u"Jump");
        // Records C into Jump, replacing its events.
        Click("BUTTON_Start_Record");
        Type(kC);
        Click("BUTTON_Start_Record");
        EXPECT_EQ(dialog.MacroList().currentRow(), 1);
        Click("OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(slot.Head.MacroName.text(), u"Jump");
    EXPECT_EQ(slot.Head.RepeatMode, (std::array<std::uint8_t, 3>{0, 0, 1})) << "the button's own repeat mode";
    ASSERT_EQ(slot.Template.EventCount, 2);
    EXPECT_EQ(slot.Template.EventCodes[0], 3) << "the recorded C";

    messageAnswer = 1;
    result = Run(TFormSetup::MacroManager, slot, [&] {
        // A new macro named Crouch becomes row 3, chosen, with no events.
        Click("BUTTON_New");
        QTest::keyClicks(&dialog.NameEditor(), QStringLiteral("Crouch"));
        QTest::keyClick(&dialog.NameEditor(), Qt::Key_Return);
        EXPECT_EQ(dialog.MacroList().currentRow(), 3);
        EXPECT_EQ(dialog.WorkingSlot().Head.MacroName.text(), u"Crouch");
        EXPECT_EQ(dialog.EventList().count(), 0);
        // Deleting it, answered with 1, chooses row 2, and the working slot becomes Reload as
        // stored.
        Click("BUTTON_Delete");
        EXPECT_EQ(dialog.MacroList().currentRow(), 2);
        EXPECT_EQ(dialog.WorkingSlot(), library.MacroAt(2));
        Click("OK");
    });
    EXPECT_EQ(result, 1);
    // OK gives the slot Reload, the macro the deletion chose.
    EXPECT_EQ(slot, library.MacroAt(2));
    MacroLibrary saved;
    saved.Load(profiles);
    // Crouch is gone from the saved file, leaving three macros.
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.MacroAt(0), library.MacroAt(0));
    EXPECT_EQ(saved.MacroAt(2), library.MacroAt(2));
}

TEST_F(SetupDialogTest, AWindowManagerCloseEndsTheDialogAsCancelDoes)
{
    WriteLibrary({u"Keys"}, 2);
    const std::vector<char> before = LibraryBytes();
    ButtonSlot slot = MacroFor(u"Keys");
    // Once while recording and once with the name editor open; each disables the macro list.
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "while recording" : "while naming");
        const ButtonSlot opened = slot;
        const int result = Run(TFormSetup::MacroManager, slot, [&] {
            if (recording)
                Click("BUTTON_Start_Record");
            else
                Click("BUTTON_New");
            EXPECT_FALSE(dialog.MacroList().isEnabled());
            dialog.windowHandle()->close();  // as Alt+F4 or a task switcher asks
        });
        // A window close ends the run as Cancel does: result 2, the slot as it was opened,
        // recording stopped and the hook removed.
        EXPECT_EQ(result, 2);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(slot, opened);
        EXPECT_FALSE(dialog.Recording());
        EXPECT_FALSE(dialog.HookInstalled());
    }
    // The opening after those closes starts with its lists enabled and the name editor hidden.
    Run(TFormSetup::MacroManager, slot, [&] {
        EXPECT_TRUE(dialog.MacroList().isEnabled());
        EXPECT_TRUE(dialog.EventList().isEnabled()) << "the next opening has its event list";
        EXPECT_TRUE(dialog.NameEditor().isHidden());
        Click("Cancel");
    });
    // Neither close wrote the library.
    EXPECT_EQ(LibraryBytes(), before);
}

TEST_F(SetupDialogTest, TheKeyFieldHasTheFocusWhenTheDialogShows)
{
    for (const int kind : {TFormSetup::KeyboardKey, TFormSetup::ComboKey}) {
        SCOPED_TRACE(kind);
        ButtonSlot slot{};
        // Each kind gets the template its menu item would use.
        slot.Template = TemplateOf(kind == TFormSetup::KeyboardKey ? kTemplateKeyboardRepeat : kTemplateHotKey);
        Run(kind, slot, [&] {
            EXPECT_TRUE(dialog.KeyField().hasFocus());
            EXPECT_TRUE(Key(QEvent::KeyPress, kF5)) << "the first key goes into the field";
            EXPECT_EQ(dialog.KeyField().text(), "F5");
            Click("Cancel");
        });
    }
}

// A file that could not be read when the manager opened is never written
// over, whatever stands there by OK; the user is told once.
TEST_F(SetupDialogTest, OkKeepsAMacroFileThatCouldNotBeRead)
{
    const auto file = MacroLibrary::FilePath(profiles);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // unreadable for root too, unlike a file without permissions
    const std::string kept = "macros nobody could read";
    ButtonSlot slot = MacroFor(u"");
    Run(TFormSetup::MacroManager, slot, [&] {
        EXPECT_EQ(dialog.MacroList().count(), 0);
        // The FIFO is swapped for a readable file while the dialog is open, so the refusal rests
        // on the failed read at opening, not on what is there at OK.
        std::filesystem::remove(file);
        WriteText(file, kept);
        // A new macro, so OK has a change it would otherwise save.
        Click("BUTTON_New");
        QTest::keyClicks(&dialog.NameEditor(), QStringLiteral("Jump"));
        QTest::keyClick(&dialog.NameEditor(), Qt::Key_Return);
        Click("OK");
    });
    EXPECT_EQ(ReadText(file), kept);
    // The user is told in a single message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The macro file (macro.mlb) could not be read, so the macros were not saved and the file "
                           "is left as it is.");
}

TEST_F(SetupDialogTest, OkTellsInTheInterfaceLanguageWhenTheLibraryCannotBeSaved)
{
    WriteLibrary({u"Fire"}, 2);
    // Messages are now expected in this language.
    language.Set(CaptionLanguage::TraditionalChinese);
    ButtonSlot slot = MacroFor(u"Fire");
    const int result = Run(TFormSetup::MacroManager, slot, [&] {
        // Nothing can be written any more: a file took the folder's place.
        std::filesystem::remove_all(profiles);
        WriteText(profiles, "not a folder");
        // A recording, so OK has something to hand to the button even though saving fails.
        Click("BUTTON_Start_Record");
        Type(kC);
        Click("BUTTON_Start_Record");
        Click("OK");
    });
    EXPECT_EQ(result, 1) << "the button still gets the macro";
    EXPECT_EQ(slot.Template.EventCodes[0], 3);
    ASSERT_EQ(messages.size(), 1u);
    // The failure message is the interface language's text.
    EXPECT_EQ(messages[0], QString::fromUtf8("巨集無法儲存到資料夾，在巨集管理器中所做的變更將會遺失。"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SetupDialogTest, RecordingNeedsAChosenMacro)
{
    // An empty name, so no macro is chosen when the manager opens.
    ButtonSlot slot = MacroFor(u"");
    Run(TFormSetup::MacroManager, slot, [&] {
        Click("BUTTON_Start_Record");
        // Start is refused: recording stays off and the control stays unchecked.
        EXPECT_FALSE(dialog.Recording());
        EXPECT_FALSE(dialog.Surface()->IsChecked("BUTTON_Start_Record"));
        Click("OK");
    });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Before you start recording, please select the macro!");
    EXPECT_TRUE(std::filesystem::exists(MacroLibrary::FilePath(profiles))) << "OK saves even without a macro";
}

// What a screen reader hears of each dialog: every skin control and every
// native field or list placed over the skin has a name in the interface
// language, picture controls included.
struct DialogNames {
    // The language, and the names expected in it as UTF-8 for the close control and the delays
    // check box.
    CaptionLanguage language;
    const char* close;
    const char* delays;  // the macro manager's "record delays" check box
};

// Reuses the dialog fixture, taking a language and its expected names as the parameter.
class DialogNamesTest : public SetupDialogTest, public testing::WithParamInterface<DialogNames> {};

TEST_P(DialogNamesTest, EveryControlHasANameInTheLanguage)
{
    const DialogNames& t = GetParam();
    language.Set(t.language);
    // Each of the four dialog kinds is run in turn on the same dialog object.
    for (const int kind : {TFormSetup::ComboKey, TFormSetup::MouseClick, TFormSetup::KeyboardKey,
                           TFormSetup::MacroManager}) {
        std::vector<QString> names, unnamed;
        ButtonSlot slot = MacroFor(u"");
        Run(kind, slot, [&] {
            // The skin is drawn on one image widget; its accessible children are the skin
            // controls, whose names are collected.
            QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(dialog.Surface()->TargetImage());
            for (int i = 0; i < surface->childCount(); ++i)
                names.push_back(surface->child(i)->text(QAccessible::Name));
            for (QWidget* w : std::initializer_list<QWidget*>{&dialog.KeyField(), &dialog.RepeatField(),
                                                              &dialog.MacroList(), &dialog.EventList()}) {
                // Only native widgets shown in this kind of dialog must have a name; hidden ones
                // are skipped.
                if (w->isVisible() && QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                    unnamed.push_back(w->metaObject()->className());
            }
            dialog.CancelDialog();
        });
        const auto has = [&](const QString& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        EXPECT_TRUE(has(QString::fromUtf8(t.close))) << "kind " << kind;
        // An empty string among the names means a skin control without a name.
        EXPECT_FALSE(has(QString())) << "kind " << kind << ": a skin control without a name";
        // gtest builds the message only when the expectation fails, so front() is reached only
        // when unnamed holds an entry.
        EXPECT_TRUE(unnamed.empty()) << "kind " << kind << ": " << unnamed.front().toStdString() << " has no name";
        if (kind == TFormSetup::MacroManager) {
            EXPECT_TRUE(has(QString::fromUtf8(t.delays)));
        }
    }
}

// Two languages, each with its expected names for the close control and the delays check box.
INSTANTIATE_TEST_SUITE_P(Languages, DialogNamesTest,
                         testing::Values(DialogNames{CaptionLanguage::English, "Close", "Record delays"},
                                         DialogNames{CaptionLanguage::SimplifiedChinese, "关闭", "记录延时"}));

TEST_F(SetupDialogTest, NativeFieldsAreNamedByTheCaptionBesideThem)
{
    ButtonSlot slot = MacroFor(u"");
    QString keyField;
    Run(TFormSetup::ComboKey, slot, [&] {
        // The accessible name of the combination dialog's key field.
        keyField = QAccessible::queryAccessibleInterface(&dialog.KeyField())->text(QAccessible::Name);
        dialog.CancelDialog();
    });
    // The caption's brackets mark a hint on the screen; the name goes without them.
    EXPECT_EQ(keyField, QStringLiteral("Single key"));
    QString list, events;
    Run(TFormSetup::MacroManager, slot, [&] {
        list = QAccessible::queryAccessibleInterface(&dialog.MacroList())->text(QAccessible::Name);
        events = QAccessible::queryAccessibleInterface(&dialog.EventList())->text(QAccessible::Name);
        dialog.CancelDialog();
    });
    EXPECT_EQ(list, language.Text(108));
    EXPECT_EQ(events, language.Text(109));
}

} // namespace
} // namespace halcyrix::test
