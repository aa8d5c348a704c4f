// The program's dialogs and message box are named, for task switchers and
// screen readers, by the title they show, in the interface language.

#include "skin/skin.h"
#include "support/program_fixture.h"

#include <QTimer>

namespace halcyrix::test {
namespace {

struct Titles {
    int Language;
    std::array<const char*, 4> Dialogs;  // by kind: combination key, mouse click, keyboard key, macro manager
    const char* Warning;                 // the message box without a title of its own
};

void PrintTo(const Titles& titles, std::ostream* out) { *out << "language " << titles.Language; }

class DialogTitlesTest : public ProgramFixture {
protected:
    // Starts the program before each test; the parameterised subclass changes the language after
    // this.
    void SetUp() override { Start(); }

    // The window title and the shown title of a setup dialog, read while it
    // is open; `whileOpen` runs first.
    std::pair<QString, QString> SetupDialogTitles(int kind, const std::function<void()>& whileOpen = {})
    {
        // Indexed by dialog kind, in the same order as Titles::Dialogs.
        static const char* skins[] = {"skin_combo.ini", "skin_fire_button.ini", "skin_keyboard.ini",
                                      "skin_macro_manager.ini"};
        std::pair<QString, QString> seen;
        // Queued before the modal dialog starts, so it runs inside the dialog's own event loop
        // while the dialog is open; cancelling ends that loop so RunSetupDialog returns, and only
        // then is seen read.
        QTimer::singleShot(0, &app->Setup(), [&] {
            if (whileOpen)
                whileOpen();
            // Both titles are read after whileOpen, so a language change made there is reflected.
            seen = {app->Setup().windowTitle(), CaptionOf(app->Setup().Surface(), "Caption Title")};
            app->Setup().CancelDialog();
        });
        ButtonSlot slot{};
        // 2 is the value RunSetupDialog returns here after CancelDialog.
        EXPECT_EQ(app->Setup().RunSetupDialog(kind, QString::fromLatin1(skins[kind]), slot), 2);
        return seen;
    }

    std::pair<QString, QString> MessageBoxTitles(const QString& title)
    {
        std::pair<QString, QString> seen;
        // Same pattern for the message box: it runs inside the box's loop and cancels it so
        // ShowMessage returns.
        QTimer::singleShot(0, &app->Hint, [&] {
            seen = {app->Hint.windowTitle(), CaptionOf(app->Hint.Surface(), "Caption Title")};
            app->Hint.Cancel();
        });
        // An empty title makes the box show the language's warning text instead.
        app->Dialogs.ShowMessage(QStringLiteral("skin_message.ini"), QStringLiteral("Text"), title, {});
        return seen;
    }
};

TEST_F(DialogTitlesTest, AnOpenDialogFollowsALanguageChange)
{
    // Starts in English, language 0, and switches to language 2 while the macro manager is open,
    // so both titles must be the traditional Chinese one.
    app->Shell.ChangeLanguage(0);
    const QString traditional = QString::fromUtf8("巨集管理器");
    EXPECT_EQ(SetupDialogTitles(3, [this] { app->Shell.ChangeLanguage(2); }), std::pair(traditional, traditional));
    // Text 128 of the new language, so the dialog's menu was retranslated as well.
    EXPECT_EQ(app->Setup().EditMenuItem("Delete")->text(), app->Language.Text(128)) << "its menu follows too";
}

class DialogTitles : public DialogTitlesTest, public testing::WithParamInterface<Titles> {
protected:
    void SetUp() override
    {
        DialogTitlesTest::SetUp();
        // Applied after Start so each row sees its own language.
        app->Shell.ChangeLanguage(GetParam().Language);
    }
};

TEST_P(DialogTitles, EachDialogIsNamedByItsCaption)
{
    for (int kind = 0; kind < 4; ++kind) {
        const QString expected = QString::fromUtf8(GetParam().Dialogs[static_cast<std::size_t>(kind)]);
        EXPECT_EQ(SetupDialogTitles(kind), std::pair(expected, expected)) << "kind " << kind;
    }
}

TEST_P(DialogTitles, TheMessageBoxIsNamedByTheTitleItShows)
{
    const QString warning = QString::fromUtf8(GetParam().Warning);
    EXPECT_EQ(MessageBoxTitles({}), std::pair(warning, warning));
    const QString own = QStringLiteral("Reset current profile");
    EXPECT_EQ(MessageBoxTitles(own), std::pair(own, own));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DialogTitles,
    testing::Values(Titles{0, {"Combo Key", "Mouse click", "Keyboard keys", "Macro Manager"}, "Warning!"},
                    Titles{1, {"组合键", "鼠标点击", "键盘按键", "宏管理器"}, "警告！"}),
    [](const testing::TestParamInfo<Titles>& row) {
        // Parameter names must be identifiers, so the language number becomes a word.
        return std::string(row.param.Language == 0 ? "English" : "SimplifiedChinese");
    });

} // namespace
} // namespace halcyrix::test
