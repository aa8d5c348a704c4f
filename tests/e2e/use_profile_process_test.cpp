// `halcyrix-mousectl use N` as a script runs it: handed to the running
// halcyrix-mouse, or, with none running, written by the command itself;
// the virtual mouse, a process of its own, logs what reaches it.

#include "platform/file_locks.h"
#include "platform/unique_fd.h"
#include "profiles/profile_record.h"
#include "support/expected_commands.h"
#include "support/temp_dir.h"
#include "virtualmouse/mouse_firmware.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <deque>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

class UseProfileProcessTest : public testing::Test {
protected:
    UseProfileProcessTest()
    {
        // The program and the command in one program folder, so that both
        // use the same data folder, as an unpacked copy does.
        const std::filesystem::path built = std::filesystem::path(PROGRAM_PATH).parent_path();
        std::filesystem::create_directories(dir / "program");
        std::filesystem::copy_file(PROGRAM_PATH, dir / "program/halcyrix-mouse");
        std::filesystem::copy_file(MOUSECTL_PATH, dir / "program/halcyrix-mousectl");
        std::filesystem::copy_file(built / "config-set.ini", dir / "program/config-set.ini");
        std::filesystem::create_directory_symlink(built / "skins", dir / "program/skins");
        for (const char* folder : {"runtime", "devices"}) {
            std::filesystem::create_directories(dir / folder);
            ::chmod((dir / folder).c_str(), 0700);
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", Path("runtime"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", Path("devices"));
    }

    ~UseProfileProcessTest() override
    {
        for (QProcess* p : {&program, &mouse}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    struct Ended {
        int Status = -1;  // -1: it crashed or did not end
        std::string Out;
        std::string Error;
    };

    Ended Mousectl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Path("program/halcyrix-mousectl"), arguments);
        const bool ended = p.waitForFinished(45000);
        if (!ended)
            p.kill();
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    // Whether the virtual mouse prints `text` within ten seconds.
    bool MouseSays(const char* text)
    {
        QElapsedTimer clock;
        clock.start();
        while (!said.contains(text) && clock.elapsed() < 10000 && mouse.state() == QProcess::Running) {
            mouse.waitForReadyRead(100);
            said += mouse.readAllStandardOutput();
        }
        return said.contains(text);
    }

    // `options`: more of the virtual mouse's, as --no-confirm.
    void PlugMouse(const QStringList& options = {})
    {
        mouse.setProcessEnvironment(env);
        mouse.start(VIRTUAL_MOUSE_PATH, QStringList{"--log", Path("commands.log")} + options);
        ASSERT_TRUE(mouse.waitForStarted(5000));
        ASSERT_TRUE(MouseSays("plugged in")) << mouse.readAllStandardError().toStdString();
    }

    void StartProgram()
    {
        program.setProcessEnvironment(env);
        program.start(Path("program/halcyrix-mouse"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(MouseSays("held by a program")) << program.readAllStandardError().toStdString();
    }

    // The command, started and left running.
    void StartMousectl(QProcess& p, const QStringList& arguments)
    {
        p.setProcessEnvironment(env);
        p.start(Path("program/halcyrix-mousectl"), arguments);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    static Ended Finish(QProcess& p)
    {
        const bool ended = p.waitForFinished(45000);
        if (!ended)
            p.kill();
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    // Whether `condition` holds within `ms`, the processes' output taken meanwhile.
    template <typename Condition>
    bool WaitUntil(Condition condition, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms) {
            mouse.waitForReadyRead(20);
            said += mouse.readAllStandardOutput();
        }
        return condition();
    }

    void Signal(QProcess& p, int signal) const { ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), signal), 0); }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::istringstream log(ReadText(dir / "commands.log"));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    // The log from line `from` on starts with a whole write of factory profile `profile`.
    void ExpectWriteOf(int profile, std::size_t from) const
    {
        const std::vector<std::string> log = Log();
        const auto expected = FactoryProfileCommands(profile);
        ASSERT_GE(log.size(), from + expected.size()) << ReadText(dir / "commands.log");
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(log[from + i], MouseFirmware::FormatCommand(expected[i])) << "command " << i + 1;
    }

    std::filesystem::path ProfileFile(int profile) const
    {
        return dir / ("program/config/Default" + std::to_string(profile + 1) + ".pro");
    }

    bool CurrentProfileIs(int profile) const
    {
        return ReadText(dir / "program/config.ini").find("CurrentProfile=" + std::to_string(profile) + "\n")
            != std::string::npos;
    }

    TempDir dir;
    QProcessEnvironment env;
    QProcess program;
    QProcess mouse;
    QByteArray said;
};

TEST_F(UseProfileProcessTest, WithoutTheProgramTheCommandWritesTheSavedProfileItself)
{
    Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.Status, 1) << "no receiver: " << ended.Error;
    EXPECT_NE(ended.Error.find("no receiver"), std::string::npos) << ended.Error;
    EXPECT_NE(ended.Error.find("profile 2 was not applied"), std::string::npos) << ended.Error;
    EXPECT_FALSE(CurrentProfileIs(1)) << "nothing changed without the mouse";

    PlugMouse();
    ended = Mousectl({"use", "2"});
    ASSERT_EQ(ended.Status, 0) << ended.Out << ended.Error;
    EXPECT_NE(ended.Out.find("is not running: writing profile 2"), std::string::npos) << ended.Out;
    EXPECT_NE(ended.Out.find("the mouse confirmed the profile"), std::string::npos) << ended.Out;
    ExpectWriteOf(1, 0);
    EXPECT_EQ(Log().back().substr(0, 3), "31 ") << "the report rate follows the confirmation";
    EXPECT_TRUE(CurrentProfileIs(1)) << ReadText(dir / "program/config.ini");
    EXPECT_TRUE(MouseSays("released")) << "the command let the receiver go";

    ended = Mousectl({"use", "6"});
    EXPECT_EQ(ended.Status, 2);
    EXPECT_NE(ended.Error.find("one profile number from 1 to 5, not \"6\""), std::string::npos) << ended.Error;
}

TEST_F(UseProfileProcessTest, WithTheProgramRunningTheProgramAppliesIt)
{
    PlugMouse();
    StartProgram();
    const std::size_t before = Log().size();

    const Ended ended = Mousectl({"use", "2"});
    ASSERT_EQ(ended.Status, 0) << ended.Out << ended.Error << program.readAllStandardError().toStdString();
    EXPECT_NE(ended.Out.find("the running halcyrix-mouse applied profile 2"), std::string::npos) << ended.Out;
    ExpectWriteOf(1, before);
    EXPECT_TRUE(CurrentProfileIs(1)) << ReadText(dir / "program/config.ini");
    EXPECT_EQ(program.state(), QProcess::Running);
    mouse.waitForReadyRead(200);
    said += mouse.readAllStandardOutput();
    EXPECT_FALSE(said.contains("released")) << "the program kept the receiver throughout";
}

TEST_F(UseProfileProcessTest, ARunningCopyThatDoesNotAnswerIsTold)
{
    // This test holds the lock, as a copy that lost its socket would.
    std::filesystem::create_directories(dir / "runtime/halcyrix-mouse");
    ::chmod((dir / "runtime/halcyrix-mouse").c_str(), 0700);
    const LockAttempt held = TryLockFile((dir / "runtime/halcyrix-mouse/instance.lock").string());
    ASSERT_EQ(held.State, LockAttempt::Result::Taken);
    const Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.Status, 3) << ended.Error;
    EXPECT_NE(ended.Error.find("is not answering"), std::string::npos) << ended.Error;
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did not act itself";
}


// Whether process `p` is stopped (SIGSTOP), from its state in /proc.
bool Stopped(const QProcess& p)
{
    const std::string stat = ReadText("/proc/" + std::to_string(p.processId()) + "/stat");
    const auto end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

// Both ways `use` applies a profile: through the running program, or by itself.
class UseEitherWay : public UseProfileProcessTest, public testing::WithParamInterface<bool> {
protected:
    bool Running() const { return GetParam(); }
    void StartProgramIfRunning()
    {
        if (Running())
            StartProgram();
    }
};

std::string WayName(const testing::TestParamInfo<bool>& row)
{
    return row.param ? "ThroughTheRunningProgram" : "ByItself";
}

TEST_P(UseEitherWay, AMouseThatDoesNotConfirmTheProfileHasNotTakenIt)
{
    PlugMouse({"--no-confirm"});
    StartProgramIfRunning();
    const Ended ended = Mousectl({"use", "4"});
    EXPECT_EQ(ended.Status, 1) << ended.Out << ended.Error;
    EXPECT_NE(ended.Error.find("profile 4 is saved as the profile in use, but the mouse did not take it: it did "
                               "not confirm the profile within 15 s"),
              std::string::npos)
        << ended.Error;
    EXPECT_EQ(ended.Out.find("applied"), std::string::npos) << ended.Out;
    EXPECT_TRUE(CurrentProfileIs(3)) << "the Apply sequence saves it first: " << ReadText(dir / "program/config.ini");
}

TEST_P(UseEitherWay, AProfileWhoseFileIsMissingOrDamagedIsAppliedAsTheFactoryProfileAndSaidSo)
{
    PlugMouse();
    if (Running()) {
        StartProgram();
        // Once answered, the program has read its profiles on the receiver's arrival.
        ASSERT_EQ(Mousectl({"use", "1"}).Status, 0);
    } else {
        ASSERT_EQ(Mousectl({"init"}).Status, 0) << "the data folder as the program makes it";
    }
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        if (missing)
            std::filesystem::remove(ProfileFile(2));
        else
            WriteText(ProfileFile(2), "not a profile");
        const std::size_t before = Log().size();
        const Ended ended = Mousectl({"use", "3"});
        ASSERT_EQ(ended.Status, 0) << ended.Out << ended.Error;
        EXPECT_NE(ended.Out.find("applied profile 3 (the factory profile: its file was missing or damaged)"),
                  std::string::npos)
            << ended.Out;
        ExpectWriteOf(2, before);
        EXPECT_EQ(std::filesystem::file_size(ProfileFile(2)), kProfileRecordSize) << "saved in its place";
    }
    const Ended again = Mousectl({"use", "3"});
    ASSERT_EQ(again.Status, 0) << again.Error;
    EXPECT_EQ(again.Out.find("factory"), std::string::npos) << "its file holds it now: " << again.Out;
}

TEST_P(UseEitherWay, AnUnplugDuringTheWriteIsToldAsAnUnplug)
{
    PlugMouse({"--latency", "100"});  // a write of a few seconds
    StartProgramIfRunning();
    const std::size_t before = Log().size();
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(WaitUntil([&] { return Log().size() > before; })) << "the write began";
    mouse.write("unplug\n");
    ASSERT_TRUE(mouse.waitForBytesWritten(5000));
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.Status, 1) << ended.Out << ended.Error;
    EXPECT_NE(ended.Error.find("profile 2 is saved as the profile in use, but the mouse did not take it: the "
                               "receiver was unplugged"),
              std::string::npos)
        << ended.Error;
}

INSTANTIATE_TEST_SUITE_P(Ways, UseEitherWay, testing::Bool(), WayName);

class UseInterrupted : public UseProfileProcessTest, public testing::WithParamInterface<int> {
protected:
    // What the running command has printed so far, until it says `text`.
    bool PrintsOut(QProcess& p, const char* text)
    {
        return WaitUntil([&] {
            p.waitForReadyRead(10);
            printed += p.readAllStandardOutput();
            return printed.contains(text);
        });
    }
    QByteArray printed;
};

TEST_P(UseInterrupted, EndsAtOnceBeforeTheRunningProgramTookTheRequestWhichItThenDoesNotApply)
{
    PlugMouse();
    StartProgram();
    const std::size_t before = Log().size();
    Signal(program, SIGSTOP);  // it takes no request now
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(PrintsOut(use, "asked the running halcyrix-mouse")) << printed.toStdString();
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    EXPECT_TRUE(Stopped(program)) << "it ended before the program could have answered";
    Signal(program, SIGCONT);
    EXPECT_EQ(ended.Status, 1) << ended.Error;
    EXPECT_NE(ended.Error.find("interrupted before the running halcyrix-mouse took the request to apply profile 2"),
              std::string::npos)
        << ended.Error;

    // The program takes requests again, and the one whose sender has gone is not among them.
    const Ended next = Mousectl({"use", "3"});
    ASSERT_EQ(next.Status, 0) << next.Error;
    ExpectWriteOf(2, before);
    EXPECT_TRUE(CurrentProfileIs(2));
}

TEST_P(UseInterrupted, EndsAtOnceWhileTheRunningProgramAppliesTheProfileWhichGoesOn)
{
    PlugMouse({"--latency", "200"});  // a write of several seconds
    StartProgram();
    const std::size_t before = Log().size();
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(WaitUntil([&] { return Log().size() > before; })) << "the write began";
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.Status, 1) << ended.Out << ended.Error;
    EXPECT_NE(ended.Error.find("interrupted while the running halcyrix-mouse applies profile 2; it goes on"),
              std::string::npos)
        << ended.Error;
    EXPECT_LT(Log().size(), before + FactoryProfileCommands(1).size()) << "before the write had ended";
    EXPECT_TRUE(WaitUntil([&] { return Log().size() >= before + FactoryProfileCommands(1).size(); }, 40000));
    ExpectWriteOf(1, before);
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_P(UseInterrupted, EndsAtOnceByItselfSayingTheProfileIsSavedButNotConfirmed)
{
    PlugMouse({"--no-confirm"});
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(PrintsOut(use, "waiting for the confirmation")) << printed.toStdString();
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.Status, 1) << ended.Error;
    EXPECT_NE(ended.Error.find("interrupted while waiting for the mouse to confirm profile 2; it is saved as the "
                               "profile in use, but the mouse has not confirmed it"),
              std::string::npos)
        << ended.Error;
    EXPECT_TRUE(CurrentProfileIs(1));
}

INSTANTIATE_TEST_SUITE_P(Signals, UseInterrupted, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& row) { return row.param == SIGINT ? "Sigint" : "Sigterm"; });

TEST_F(UseProfileProcessTest, ARequestWhoseSenderHasGivenUpIsNotAppliedLater)
{
    PlugMouse();
    StartProgram();
    const std::size_t before = Log().size();
    Signal(program, SIGSTOP);
    const Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.Status, 3) << ended.Error;
    EXPECT_NE(ended.Error.find("is not answering"), std::string::npos) << ended.Error;
    Signal(program, SIGCONT);

    const Ended next = Mousectl({"use", "3"});
    ASSERT_EQ(next.Status, 0) << next.Error;
    ExpectWriteOf(2, before);
    EXPECT_TRUE(CurrentProfileIs(2));
}

TEST_F(UseProfileProcessTest, AFloodedInstanceSocketIsNotTakenForAnOlderCopy)
{
    PlugMouse();
    StartProgram();
    // Connections that say nothing, as fast as they can be made, the last 100 kept open.
    std::atomic<bool> flooding = true;
    std::thread flood([&flooding, socket = (dir / "runtime/halcyrix-mouse/instance.sock").string()] {
        std::deque<UniqueFd> open;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        while (flooding) {
            UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                open.push_back(std::move(fd));
            if (open.size() > 100)
                open.pop_front();
        }
    });
    const Ended ended = Mousectl({"use", "2"});
    flooding = false;
    flood.join();
    EXPECT_EQ(ended.Error.find("older"), std::string::npos) << ended.Error;
    if (ended.Status != 0) {
        EXPECT_EQ(ended.Status, 3) << ended.Error;
        EXPECT_NE(ended.Error.find("is not answering"), std::string::npos) << ended.Error;
    }
}

} // namespace
} // namespace halcyrix::test
