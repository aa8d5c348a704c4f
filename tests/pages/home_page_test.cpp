// The home page's linked program: chosen through the program dialog, kept by
// Apply, dropped by Cancel, and the line that says when this desktop cannot
// follow the program in front.

#include "focus/active_window_source.h"
#include "profiles/profile_storage.h"
#include "skin/skin.h"
#include "support/program_fixture.h"

#include <QTimer>

namespace halcyrix::test {
namespace {

// A desktop that tells which window is active (or not), and never does.
class StandInSource final : public ActiveWindowSource {
public:
    explicit StandInSource(bool available) : available_(available) {}
    bool Available() const override { return available_; }

private:
    bool available_;
};

// SetUp selects Profile2 on the frame. In every test the shown profile is therefore table entry 1,
// while entry 0 serves to check that other profiles stay untouched.
class HomePageTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        mouse = &Plug();
        Click(Frame(), "Profile2");
    }

    TSkin* Home() const { return Page(PageFrame::HomePage); }
    QString ShownPath() const { return CaptionOf(Home(), "Linked Program"); }
    std::u16string LinkedOf(const ProfileRecord& record) const { return record.LinkedExePath.text(); }
    // Profile 2 as its file holds it.
    std::u16string SavedLink() const
    {
        ProfileSet saved;
        LoadProfiles(saved, setup.Folders.ProfileFolder(), -1, 0, -1);
        return LinkedOf(saved.Table[1]);
    }

    VirtualReceiver* mouse = nullptr;
};

TEST_F(HomePageTest, ChoosingLinksTheShownProfileAndApplySavesIt)
{
    EXPECT_EQ(ShownPath(), "No program linked");
    EXPECT_FALSE(Home()->FindControl("Clear Program")->Enabled) << "nothing to clear";

    // An empty programFile makes the fake dialog act as cancelled. The dialog is still recorded,
    // but the link stays as it was.
    dialogs.programFile.clear();  // the dialog cancelled
    Click(Home(), "Choose Program");
    ASSERT_EQ(dialogs.programDialogs.size(), 1u);
    // With no program linked yet, the dialog starts in /usr/bin.
    EXPECT_EQ(dialogs.programDialogs[0].Folder, "/usr/bin");
    EXPECT_EQ(dialogs.programDialogs[0].Title, "Choose the program of this profile");
    EXPECT_TRUE(LinkedOf(Shown()).empty());

    dialogs.programFile = "/usr/games/racer";
    Click(Home(), "Choose Program");
    EXPECT_EQ(LinkedOf(Shown()), u"/usr/games/racer");
    EXPECT_EQ(ShownPath(), "/usr/games/racer");
    EXPECT_TRUE(Home()->FindControl("Clear Program")->Enabled);
    // Entry 0 must stay empty, because choosing a program changes only the profile on show.
    EXPECT_TRUE(LinkedOf(app->State.Profiles.Table[0]).empty()) << "only the shown profile";
    EXPECT_TRUE(SavedLink().empty()) << "the file waits for Apply";

    ASSERT_TRUE(ApplyAndWait());
    EXPECT_EQ(SavedLink(), u"/usr/games/racer");
}

TEST_F(HomePageTest, TheDialogStartsInTheFolderOfTheLinkedProgram)
{
    // The folder is created but Racer.exe is not. The first click links the path, and the second
    // dialog must open in that path's folder.
    const auto folder = dir / "Games" / "Racer";
    std::filesystem::create_directories(folder);
    const QString game = QString::fromStdString((folder / "Racer.exe").string());
    dialogs.programFile = game;
    Click(Home(), "Choose Program");
    Click(Home(), "Choose Program");
    ASSERT_EQ(dialogs.programDialogs.size(), 2u);
    // Index 1 is the second dialog, the one opened after the link was set.
    EXPECT_EQ(dialogs.programDialogs[1].Folder, QString::fromStdString(folder.string()));
}

TEST_F(HomePageTest, ClearEmptiesTheLinkAndApplySavesThat)
{
    dialogs.programFile = "/opt/shooter/shooter";
    Click(Home(), "Choose Program");
    ASSERT_TRUE(ApplyAndWait());
    ASSERT_EQ(SavedLink(), u"/opt/shooter/shooter");

    Click(Home(), "Clear Program");
    EXPECT_TRUE(LinkedOf(Shown()).empty());
    EXPECT_EQ(ShownPath(), "No program linked");
    EXPECT_FALSE(Home()->FindControl("Clear Program")->Enabled);
    ASSERT_TRUE(ApplyAndWait());
    EXPECT_TRUE(SavedLink().empty());
}

TEST_F(HomePageTest, CancelDropsAChosenProgram)
{
    dialogs.programFile = "/usr/games/racer";
    Click(Home(), "Choose Program");
    // Cancel hides the window and throws away the unsaved choice, so the file still has no link.
    Click(Frame(), "BUTTON_CANCEL");
    EXPECT_FALSE(app->Window.isVisible());
    EXPECT_TRUE(SavedLink().empty());

    app->Shell.ShowMainWindow(true, false);
    // After reopening, Profile2 is selected again so the page shows the profile as it is now held.
    Click(Frame(), "Profile2");
    EXPECT_TRUE(LinkedOf(Shown()).empty()) << "the window shows the profiles as saved";
    EXPECT_EQ(ShownPath(), "No program linked");
}

TEST_F(HomePageTest, APathTheRecordCannotHoldIsRefusedNotCutShort)
{
    dialogs.programFile = "/usr/games/racer";
    Click(Home(), "Choose Program");
    // A slash plus 520 letters is 521 characters, one over what the record can hold. The earlier
    // link must survive untouched rather than be replaced by a shortened path.
    dialogs.programFile = "/" + QString(520, QLatin1Char('g'));  // 521 characters
    Click(Home(), "Choose Program");
    EXPECT_EQ(LinkedOf(Shown()), u"/usr/games/racer");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].Text, "The path of this program is longer than 520 characters, so it cannot be linked.");
    EXPECT_EQ(dialogs.messages[0].Note, dialogs.programFile) << "the path on the note's line";

    // A slash plus 519 letters is exactly 520 characters, which fits. It is linked in full, and no
    // second message is added.
    dialogs.programFile = "/" + QString(519, QLatin1Char('g'));  // exactly 520
    Click(Home(), "Choose Program");
    EXPECT_EQ(LinkedOf(Shown()).size(), 520u);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// In the program's own box the refusal stays inside it: nothing is drawn
// right of the message and the note, where a whole path ran out before.
TEST_F(HomePageTest, TheRefusalOfALongPathFitsItsBox)
{
    // "/opt/" (5) plus 530 letters plus "/racer" (6) gives 541 characters, well over the limit.
    dialogs.programFile = "/opt/" + QString(530, QLatin1Char('g')) + "/racer";
    Click(Home(), "Choose Program");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const FakeDialogs::Message refusal = dialogs.messages[0];

    // The same message in the program's own box, and a short one to compare.
    const auto shownIn = [this](const FakeDialogs::Message& m) {
        QImage shown;
        QTimer::singleShot(0, &app->Hint, [&] {
            // With no surface, shown stays a null image, and the ASSERTs below catch that.
            if (app->Hint.Surface() != nullptr)
                shown = app->Hint.Surface()->WorkImage().copy();
            app->Hint.done(1);
        });
        app->Dialogs.ShowMessage(m.SkinFile, m.Text, m.Title, m.Note);
        return shown;
    };
    // A one-word message with no title or note gives the reference picture of an untouched margin.
    const QImage plain = shownIn({refusal.SkinFile, QStringLiteral("Short."), {}, {}});
    const QImage shown = shownIn(refusal);
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(shown.isNull());
    // Right of the message's and the note's zones, which end at x = 492.
    const QRect margin(493, 56, plain.width() - 493, 100);
    EXPECT_EQ(shown.copy(margin), plain.copy(margin)) << "text outside the box's zones";
    // The two pictures must still differ somewhere, or the comparison above would prove nothing.
    EXPECT_NE(shown, plain) << "the message and the path are shown";
}

TEST_F(HomePageTest, ALoadedProfileKeepsItsLinkedProgram)
{
    ProfileSet other;
    // Starting from the shown profile and changing only the link makes the linked path the thing
    // under test.
    other.Table[0] = Shown();
    other.Table[0].LinkedExePath.setText(u"/home/u/.wine/drive_c/Games/Game.exe");
    const auto file = dir / "game.pro";
    ASSERT_TRUE(ExportProfile(other, file));
    dialogs.openFile = QString::fromStdString(file.string());
    // Load puts the file's record into the shown profile, link included, and the page caption
    // follows.
    Click(Frame(), "Load");
    EXPECT_EQ(LinkedOf(Shown()), u"/home/u/.wine/drive_c/Games/Game.exe");
    EXPECT_EQ(ShownPath(), "/home/u/.wine/drive_c/Games/Game.exe");
}

TEST_F(HomePageTest, EachProfileShowsItsOwnLink)
{
    dialogs.programFile = "/usr/games/racer";
    Click(Home(), "Choose Program");
    // Profile4 has no link, so the caption goes back to the empty text. Switching back shows
    // Profile2's own path.
    Click(Frame(), "Profile4");
    EXPECT_EQ(ShownPath(), "No program linked");
    Click(Frame(), "Profile2");
    EXPECT_EQ(ShownPath(), "/usr/games/racer");
}

TEST_F(HomePageTest, TheUnavailableLineShowsOnlyWithoutAnActiveWindowSource)
{
    const QString unavailable = "Following the active program is not available on this desktop.";
    // Before any source is set, the follower counts as unavailable.
    EXPECT_EQ(CaptionOf(Home(), "FollowUnavailableCaption"), unavailable) << "no source yet";
    app->Follower.SetSource(std::make_unique<StandInSource>(true));
    EXPECT_TRUE(CaptionOf(Home(), "FollowUnavailableCaption").isEmpty());
    app->Follower.SetSource(std::make_unique<StandInSource>(false));
    EXPECT_EQ(CaptionOf(Home(), "FollowUnavailableCaption"), unavailable);
    app->Follower.SetSource(std::make_unique<NoActiveWindowSource>());
    EXPECT_EQ(CaptionOf(Home(), "FollowUnavailableCaption"), unavailable);
}

// One row per interface language: the language number passed to ChangeLanguage, and each home-page
// caption expected in that language.
struct HomeTexts {
    int Language;
    const char* Header;
    const char* Choose;
    const char* Clear;
    const char* NoLink;
    const char* Unavailable;
};

// gtest uses PrintTo to name a failing row by its language number instead of printing the struct's
// bytes.
void PrintTo(const HomeTexts& texts, std::ostream* out) { *out << "language " << texts.Language; }

class HomePageCaptions : public HomePageTest, public testing::WithParamInterface<HomeTexts> {};

TEST_P(HomePageCaptions, FollowTheInterfaceLanguage)
{
    const HomeTexts& t = GetParam();
    // Changing the language must recaption the home page that is already built.
    app->Shell.ChangeLanguage(t.Language);
    EXPECT_EQ(CaptionOf(Home(), "LinkedProgramCaption"), QString::fromUtf8(t.Header));
    EXPECT_EQ(CaptionOf(Home(), "Choose Program"), QString::fromUtf8(t.Choose));
    EXPECT_EQ(CaptionOf(Home(), "Clear Program"), QString::fromUtf8(t.Clear));
    EXPECT_EQ(ShownPath(), QString::fromUtf8(t.NoLink));
    EXPECT_EQ(CaptionOf(Home(), "FollowUnavailableCaption"), QString::fromUtf8(t.Unavailable));
    dialogs.programFile = "/usr/games/racer";
    Click(Home(), "Choose Program");
    // The linked path is shown as-is, in every language.
    EXPECT_EQ(ShownPath(), "/usr/games/racer") << "a path is shown as it is";
}

std::string LanguageName(const testing::TestParamInfo<HomeTexts>& row)
{
    // The language number indexes this array, so the rows 0, 1 and 2 get readable test names.
    const char* const names[] = {"English", "SimplifiedChinese", "TraditionalChinese"};
    return names[row.param.Language];
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HomePageCaptions,
    testing::Values(HomeTexts{0, "LINKED PROGRAM", "Choose…", "Clear", "No program linked",
                              "Following the active program is not available on this desktop."},
                    HomeTexts{1, "关联程序", "选择…", "清除", "未关联程序", "此桌面不支持跟随当前活动程序。"},
                    HomeTexts{2, "關聯程式", "選擇…", "清除", "未關聯程式", "此桌面不支援跟隨目前作用中的程式。"}),
    LanguageName);

} // namespace
} // namespace halcyrix::test
