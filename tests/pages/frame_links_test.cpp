// The frame's WWW and Help controls open their links with the desktop's
// opener, and say so when the desktop could not.

#include "support/event_loop.h"
#include "support/program_fixture.h"

#include <QFile>

#include <fstream>
#include <sys/stat.h>

namespace halcyrix::test {
namespace {

// The fixture replaces the desktop's opener with a small shell script in the test folder. The
// script logs each argument it receives and exits with a status the test chooses, so a test can
// check what was opened and make the desktop "fail" on purpose.
class FrameLinksTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        Plug();
    }

    // An opener that writes its argument down and ends with `status`.
    void UseOpener(int status)
    {
        // The script appends its first argument and a newline to the file "opened". A test can
        // therefore read back exactly what the program passed. Whether that file exists also tells
        // whether the opener ran at all.
        const auto path = dir / "opener";
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" << (dir / "opened").string() << "'\nexit "
                            << status << "\n";
        ::chmod(path.c_str(), 0755);
        // Every later WWW or Help click runs this script instead of the desktop's opener.
        app->Pages.Links().SetOpener(QString::fromStdString(path.string()));
    }
    std::string Opened() const
    {
        // If the opener never ran, the file is absent and the stream fails, so the result is an
        // empty string.
        std::ifstream in(dir / "opened");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Only the script creates this file, so its existence is proof of a run.
    bool OpenerRan() const { return std::filesystem::exists(dir / "opened"); }
};

TEST_F(FrameLinksTest, AnAddressTheDesktopFailsToOpenIsToldInAMessage)
{
    UseOpener(3);  // xdg-open's "no program for this"
    app->State.Settings.WwwLink = "https://www.example.invalid/mouse";
    Click(Frame(), "WWW");
    // The opener runs as a separate process, so its failure is reported later. The event loop must
    // be pumped until the message arrives.
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.messages.empty(); }, 10000));
    // A link that already has a scheme reaches the opener unchanged.
    EXPECT_EQ(Opened(), "https://www.example.invalid/mouse\n");
    EXPECT_EQ(dialogs.messages[0].SkinFile, "skin_message_hint.ini");
    EXPECT_EQ(dialogs.messages[0].Text, "This desktop could not open the link.");
    // The message's note line carries the link that could not be opened.
    EXPECT_EQ(dialogs.messages[0].Note, "https://www.example.invalid/mouse");
}

TEST_F(FrameLinksTest, AnAddressTheDesktopOpensSaysNothing)
{
    UseOpener(0);
    app->State.Settings.HelpLink = "www.example.com";
    Click(Frame(), "Help");
    ASSERT_TRUE(PumpUntil([&] { return OpenerRan(); }, 10000));
    // After the opener ran, the loop keeps turning for a while with a condition that never holds.
    // This gives a late failure message time to appear before the check that none came.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Opened(), "http://www.example.com\n");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FrameLinksTest, AHelpFileThatIsNotThereIsToldWithoutAskingTheDesktop)
{
    UseOpener(0);
    app->State.Settings.HelpLink = "help.pdf";
    Click(Frame(), "Help");
    // No pumping is needed here: a relative file missing beside the program is refused at once,
    // inside the click.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the end of the note is checked, because the folder in front of it is the program's own.
    EXPECT_TRUE(dialogs.messages[0].Note.endsWith("/help.pdf")) << dialogs.messages[0].Note.toStdString();
    EXPECT_FALSE(OpenerRan());
}

TEST_F(FrameLinksTest, NoOpenerOnThisSystemIsToldToo)
{
    // An opener path that does not exist cannot be started, and the frame reports this like a
    // failing exit status.
    app->Pages.Links().SetOpener(QString::fromStdString((dir / "no-such-opener").string()));
    app->State.Settings.WwwLink = "https://www.example.com/";
    Click(Frame(), "WWW");
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.messages.empty(); }, 10000));
    EXPECT_EQ(dialogs.messages[0].Note, "https://www.example.com/");
}

TEST_F(FrameLinksTest, WithoutALinkNothingHappens)
{
    UseOpener(3);
    app->State.Settings.WwwLink.clear();
    // A link of only spaces counts as no link, just as an empty one does.
    app->State.Settings.HelpLink = "   ";
    Click(Frame(), "WWW");
    Click(Frame(), "Help");
    // This leaves time for any opener run or message to show up before the checks that neither
    // happened.
    PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(OpenerRan());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace halcyrix::test
