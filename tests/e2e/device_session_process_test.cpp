// halcyrix-mouse as a process on an X display (Xvfb) with virtual mice as
// processes of their own: receivers that come after the start or come back,
// and quitting in the middle of an Apply. The window is found, and clicked,
// through the X server, as a user's desktop would.

#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

const QString kWindowTitle = QStringLiteral("^HALCYRIX Wireless Gaming Mouse$");

class DeviceSessionTest : public testing::Test {
protected:
    DeviceSessionTest()
    {
        std::filesystem::create_directories(dir / "program");
        std::filesystem::copy_file(PROGRAM_PATH, dir / "program/halcyrix-mouse");
        std::filesystem::create_directory_symlink(std::filesystem::path(PROGRAM_PATH).parent_path() / "skins",
                                                  dir / "program/skins");
        for (const char* folder : {"runtime", "devices"}) {
            std::filesystem::create_directories(dir / folder);
            ::chmod((dir / folder).c_str(), 0700);
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", Path("runtime"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", Path("devices"));
    }

    ~DeviceSessionTest() override
    {
        for (QProcess* p : {&program, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
        for (auto& mouse : mice) {
            mouse->kill();
            mouse->waitForFinished(2000);
        }
    }

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    void SetUp() override
    {
        // -displayfd 1: the server picks a free display and names it on standard output.
        // -noreset: it would otherwise reset whenever its last client left,
        // refusing a program that connects just then.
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

    // Waits up to `ms` for `condition`, checking it every 50 ms.
    bool WaitFor(const std::function<bool()>& condition, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            (program.state() == QProcess::Running ? program : xvfb).waitForFinished(50);
        }
        return true;
    }

    int Run(const QString& command, const QStringList& arguments, QByteArray* out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(command, arguments);
        if (!p.waitForFinished(10000))
            return -1;
        if (out != nullptr)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    bool WindowVisible() { return Run("xdotool", {"search", "--onlyvisible", "--name", kWindowTitle}) == 0; }

    void StartProgram()
    {
        program.setProcessEnvironment(env);
        program.start(Path("program/halcyrix-mouse"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        // It takes requests once it listens for later starts.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "runtime/halcyrix-mouse/instance.sock"); },
                            10000))
            << program.readAllStandardError().toStdString();
    }

    // Plugs in a virtual mouse, told `commands` first; it logs what it receives.
    QProcess& PlugMouse(const char* commands = "")
    {
        mice.push_back(std::make_unique<QProcess>());
        QProcess& mouse = *mice.back();
        mouse.setProcessEnvironment(env);
        mouse.start(VIRTUAL_MOUSE_PATH, {"--log", Path("commands.log")});
        mouse.waitForStarted(5000);
        Tell(mouse, commands);
        EXPECT_TRUE(SaysSoon(mouse, "plugged in"));
        return mouse;
    }

    // Types commands at a virtual mouse.
    static void Tell(QProcess& mouse, const char* commands)
    {
        mouse.write(commands);
        mouse.waitForBytesWritten(2000);
    }

    // Whether the mouse prints `text` within a few seconds.
    bool SaysSoon(QProcess& mouse, const char* text)
    {
        QByteArray& said = said_[&mouse];
        QElapsedTimer clock;
        clock.start();
        while (!said.contains(text) && clock.elapsed() < 10000) {
            mouse.waitForReadyRead(100);
            said += mouse.readAllStandardOutput();
        }
        return said.contains(text);
    }

    int CommandsReceived() const
    {
        const std::string log = ReadText(dir / "commands.log");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

    // A click on BUTTON_APPLY at its place in the frame's skin (588,552 94x36).
    void ClickApply()
    {
        QByteArray id;
        ASSERT_EQ(Run("xdotool", {"search", "--onlyvisible", "--name", kWindowTitle}, &id), 0);
        ASSERT_EQ(Run("xdotool", {"mousemove", "--window", QString::fromLatin1(id.split('\n').front()), "635", "570",
                                  "click", "1"}),
                  0);
    }

    TempDir dir;
    QProcessEnvironment env;
    QProcess xvfb;
    QProcess program;
    std::vector<std::unique_ptr<QProcess>> mice;
    std::map<QProcess*, QByteArray> said_;
};

TEST_F(DeviceSessionTest, AReceiverThatComesAfterTheStartIsTakenAndSoIsItsReturn)
{
    StartProgram();
    QProcess& first = PlugMouse();
    ASSERT_TRUE(WaitFor([&] { return WindowVisible(); }, 20000)) << "the first arrival shows the window";
    Tell(first, "unplug\n");
    ASSERT_TRUE(WaitFor([&] { return !WindowVisible(); }, 10000)) << "unplugging hides it";

    QProcess& second = PlugMouse();
    ASSERT_TRUE(SaysSoon(second, "held by a program"));
    EXPECT_EQ(Run(Path("program/halcyrix-mouse"), {}), 0);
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
    PlugMouse("drop -1\n");
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WindowVisible(); }, 20000));
    ClickApply();
    ASSERT_TRUE(WaitFor([&] { return CommandsReceived() >= 1; }, 10000)) << "Apply began";

    if (GetParam().signal != 0)
        ::kill(static_cast<pid_t>(program.processId()), GetParam().signal);
    else
        EXPECT_EQ(Run(Path("program/halcyrix-mouse"), {"Destroy"}), 0);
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
