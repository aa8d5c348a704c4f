// halcyrix-mouse as a process on an X display (Xvfb) with virtual mice as
// processes of their own: receivers that come after the start or come back,
// and quitting in the middle of an Apply. The window is found, and clicked,
// through the X server, as a user's desktop would.

#include "support/process_session.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

const QString kWindowTitle = QStringLiteral("^HALCYRIX Wireless Gaming Mouse$");

// The session on an X display of its own.
class DeviceSessionTest : public ProcessSession {
protected:
    DeviceSessionTest() { env.insert("QT_QPA_PLATFORM", "xcb"); }

    void SetUp() override
    {
        // -displayfd 1: the server picks a free display and names it on standard output.
        // -noreset: it would otherwise reset whenever its last client left,
        // refusing a program that connects just then.
        QProcess& xvfb = NewProcess();
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(xvfb.waitForStarted(5000)) << "Xvfb is needed";
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 10000 && xvfb.state() == QProcess::Running) {
            xvfb.waitForReadyRead(100);
            number += xvfb.readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb named no display";
        env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    }

    bool WindowVisible() const
    {
        return Run("xdotool", {"search", "--onlyvisible", "--name", kWindowTitle}).exitCode == 0;
    }

    // The program, once it takes requests: it listens for later starts.
    void StartListeningProgram()
    {
        StartProgram();
        ASSERT_TRUE(ProgramListens()) << program.readAllStandardError().toStdString();
    }

    int CommandsReceived() const
    {
        const std::string log = ReadText(dir / "commands.log");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

    // A click on BUTTON_APPLY at its place in the frame's skin (588,552 94x36).
    void ClickApply() const
    {
        const ProgramResult found = Run("xdotool", {"search", "--onlyvisible", "--name", kWindowTitle});
        ASSERT_EQ(found.exitCode, 0);
        const QString id = QString::fromStdString(found.out.substr(0, found.out.find('\n')));
        ASSERT_EQ(Run("xdotool", {"mousemove", "--window", id, "635", "570", "click", "1"}).exitCode, 0);
    }
};

TEST_F(DeviceSessionTest, AReceiverThatComesAfterTheStartIsTakenAndSoIsItsReturn)
{
    StartListeningProgram();
    PlugMouse();
    ASSERT_TRUE(WaitFor([&] { return WindowVisible(); }, 20000)) << "the first arrival shows the window";
    Mouse().Tell("unplug\n");
    ASSERT_TRUE(WaitFor([&] { return !WindowVisible(); }, 10000)) << "unplugging hides it";

    PlugMouse();
    ASSERT_TRUE(Mouse().Says("held by a program"));
    EXPECT_EQ(Run(ProgramFile(), {}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] { return WindowVisible(); }, 10000)) << "a second start shows the window again";
    ClickApply();
    EXPECT_TRUE(WaitFor([&] { return CommandsReceived() >= 42; }, 20000))
        << "Apply reached the mouse: " << CommandsReceived() << " commands\n"
        << program.readAllStandardError().toStdString();
}

// How the program is told to end: a signal, or a second start with "Destroy".
struct Ending {
    const char* name;
    int signal;  // 0: "Destroy"
};

class QuitDuringApplyTest : public DeviceSessionTest, public testing::WithParamInterface<Ending> {};

TEST_P(QuitDuringApplyTest, EndsTheWriteAndExitsAtOnceWithoutABox)
{
    // The mouse takes every command and answers none: Apply waits for the
    // first acknowledgement for three seconds.
    PlugMouse({}, "drop -1\n");
    StartListeningProgram();
    ASSERT_TRUE(WaitFor([&] { return WindowVisible(); }, 20000));
    ClickApply();
    ASSERT_TRUE(WaitFor([&] { return CommandsReceived() >= 1; }, 10000)) << "Apply began";

    if (GetParam().signal != 0)
        ::kill(static_cast<pid_t>(program.processId()), GetParam().signal);
    else
        EXPECT_EQ(Run(ProgramFile(), {"Destroy"}).exitCode, 0);
    // A box would wait for its OK; Destroy would end the program by force
    // after two seconds.
    ASSERT_TRUE(program.waitForFinished(5000)) << "the program still runs, waiting for an answer";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << "it ended by itself, not by force";
    EXPECT_EQ(CommandsReceived(), 1) << "nothing more was sent";
}

INSTANTIATE_TEST_SUITE_P(Endings, QuitDuringApplyTest,
                         testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT},
                                         Ending{"SIGHUP", SIGHUP}, Ending{"Destroy", 0}),
                         [](const testing::TestParamInfo<Ending>& ending) { return std::string(ending.param.name); });

} // namespace
} // namespace halcyrix::test
