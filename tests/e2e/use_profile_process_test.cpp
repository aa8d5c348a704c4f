// `halcyrix-mousectl use N` as a script runs it: handed to the running
// halcyrix-mouse, or, with none running, written by the command itself;
// the virtual mouse, a process of its own, logs what reaches it.

#include "platform/file_locks.h"
#include "platform/unique_fd.h"
#include "profiles/profile_record.h"
#include "support/expected_commands.h"
#include "support/process_session.h"
#include "support/temp_dir.h"
#include "virtualmouse/mouse_firmware.h"

#include <QProcess>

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

// The program and the command share the program folder, and so the data
// folder, as in an unpacked copy.
class UseProfileProcessTest : public ProcessSession {
protected:
    using Ended = ProgramResult;

    // The program, once it holds the mouse.
    void StartProgram()
    {
        // Starting the program is not enough, because the tests that follow need it to already
        // hold the receiver; it waits until the mouse reports that, and on failure shows what the
        // program wrote to stderr.
        ProcessSession::StartProgram();
        ASSERT_TRUE(Mouse().Says("held by a program")) << program.readAllStandardError().toStdString();
    }

    static Ended Finish(QProcess& p)
    {
        // Waits up to 45 s and kills a process that outlives that. A timeout or an abnormal exit
        // gives exit code -1, which matches none of the 0 to 3 the tests expect, so a hang or
        // crash always fails the test.
        const bool ended = p.waitForFinished(45000);
        if (!ended)
            p.kill();
        return {ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    // Sends a raw signal by process id. The ASSERT fails if kill() fails, for example when the
    // process has already gone, and it returns only from this helper, not from the test.
    void Signal(QProcess& p, int signal) const { ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), signal), 0); }

    // Reads the virtual mouse's commands.log anew on each call, one command per line; tests take
    // its size before a step and use it as the offset where that step's commands begin.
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
        // `profile` counts from zero, so `use 2` is checked with ExpectWriteOf(1, ...). Lines
        // after the write are not checked.
        const std::vector<std::string> log = Log();
        const auto expected = FactoryProfileCommands(profile);
        // Stops before the loop when the log is too short, so log[from + i] never reads past the
        // end.
        ASSERT_GE(log.size(), from + expected.size()) << ReadText(dir / "commands.log");
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(log[from + i], MouseFirmware::FormatCommand(expected[i])) << "command " << i + 1;
    }

    std::filesystem::path ProfileFile(int profile) const
    {
        // Maps the zero-based index to the one-based file name: profile 2 becomes Default3.pro.
        return dir / ("program/config/Default" + std::to_string(profile + 1) + ".pro");
    }

    bool CurrentProfileIs(int profile) const
    {
        // The index is zero-based, and the newline is part of the match, so "CurrentProfile=1"
        // does not also match "CurrentProfile=12".
        return ReadText(dir / "program/config.ini").find("CurrentProfile=" + std::to_string(profile) + "\n")
            != std::string::npos;
    }

};

TEST_F(UseProfileProcessTest, WithoutTheProgramTheCommandWritesTheSavedProfileItself)
{
    // With no mouse plugged and no program running, the command fails with 1 and leaves the saved
    // current profile as it was.
    Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.exitCode, 1) << "no receiver: " << ended.err;
    EXPECT_NE(ended.err.find("no receiver"), std::string::npos) << ended.err;
    EXPECT_NE(ended.err.find("profile 2 was not applied"), std::string::npos) << ended.err;
    EXPECT_FALSE(CurrentProfileIs(1)) << "nothing changed without the mouse";

    PlugMouse();
    ended = Mousectl({"use", "2"});
    ASSERT_EQ(ended.exitCode, 0) << ended.out << ended.err;
    EXPECT_NE(ended.out.find("is not running: writing profile 2"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find("the mouse confirmed the profile"), std::string::npos) << ended.out;
    ExpectWriteOf(1, 0);
    EXPECT_EQ(Log().back().substr(0, 3), "31 ") << "the report rate follows the confirmation";
    EXPECT_TRUE(CurrentProfileIs(1)) << ReadText(dir / "program/config.ini");
    EXPECT_TRUE(Mouse().Says("released")) << "the command let the receiver go";

    // "6" is outside 1 to 5, so it is refused as wrong usage with exit code 2.
    ended = Mousectl({"use", "6"});
    EXPECT_EQ(ended.exitCode, 2);
    EXPECT_NE(ended.err.find("one profile number from 1 to 5, not \"6\""), std::string::npos) << ended.err;
}

TEST_F(UseProfileProcessTest, WithTheProgramRunningTheProgramAppliesIt)
{
    PlugMouse();
    StartProgram();
    // Taken after StartProgram, so commands the program sends on its own start are not counted as
    // part of the `use` write.
    const std::size_t before = Log().size();

    const Ended ended = Mousectl({"use", "2"});
    ASSERT_EQ(ended.exitCode, 0) << ended.out << ended.err << program.readAllStandardError().toStdString();
    EXPECT_NE(ended.out.find("the running halcyrix-mouse applied profile 2"), std::string::npos) << ended.out;
    ExpectWriteOf(1, before);
    EXPECT_TRUE(CurrentProfileIs(1)) << ReadText(dir / "program/config.ini");
    EXPECT_EQ(program.state(), QProcess::Running);
    // The 200 ms wait checks that "released" is absent, not that it appears.
    EXPECT_FALSE(Mouse().Says("released", 200)) << "the program kept the receiver throughout";
}

TEST_F(UseProfileProcessTest, ARunningCopyThatDoesNotAnswerIsTold)
{
    // This test holds the lock, as a copy that lost its socket would.
    std::filesystem::create_directories(dir / "runtime/halcyrix-mouse");
    ::chmod((dir / "runtime/halcyrix-mouse").c_str(), 0700);
    // Taking instance.lock makes the command see a running copy, but no copy answers on the
    // socket, so it must report exit 3 and not write the profile itself.
    const LockAttempt held = TryLockFile((dir / "runtime/halcyrix-mouse/instance.lock").string());
    ASSERT_EQ(held.State, LockAttempt::Result::Taken);
    const Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.exitCode, 3) << ended.err;
    EXPECT_NE(ended.err.find("is not answering"), std::string::npos) << ended.err;
    // No config.ini exists because the command never fell back to applying the profile on its own.
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did not act itself";
}


// Whether process `p` is stopped (SIGSTOP), from its state in /proc.
bool Stopped(const QProcess& p)
{
    // /proc/PID/stat puts the command name in parentheses, and that name may contain spaces or
    // ')'. So the last ')' is found, and the state letter is two characters after it: in "12 (a b)
    // T 1", ')' is at 6 and 'T' is at 8.
    const std::string stat = ReadText("/proc/" + std::to_string(p.processId()) + "/stat");
    const auto end = stat.rfind(')');
    // The bounds check makes a short or empty read, for example from a process that has ended,
    // count as not stopped.
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

// Both ways `use` applies a profile: through the running program, or by itself.
class UseEitherWay : public UseProfileProcessTest, public testing::WithParamInterface<bool> {
protected:
    // true: the program is started and the command hands the request to it; false: the command
    // writes the profile itself.
    bool Running() const { return GetParam(); }
    void StartProgramIfRunning()
    {
        if (Running())
            StartProgram();
    }
};

// Names the two instances readably in test output, instead of by 0 and 1.
std::string WayName(const testing::TestParamInfo<bool>& row)
{
    return row.param ? "ThroughTheRunningProgram" : "ByItself";
}

TEST_P(UseEitherWay, AMouseThatDoesNotConfirmTheProfileHasNotTakenIt)
{
    // With --no-confirm the mouse takes the write but never confirms it, so both ways must fail
    // with 1 while still having saved profile 4, which is index 3.
    PlugMouse({"--no-confirm"});
    StartProgramIfRunning();
    const Ended ended = Mousectl({"use", "4"});
    EXPECT_EQ(ended.exitCode, 1) << ended.out << ended.err;
    EXPECT_NE(ended.err.find("profile 4 is saved as the profile in use, but the mouse did not take it: it did "
                               "not confirm the profile within 15 s"),
              std::string::npos)
        << ended.err;
    // Stdout must not claim success.
    EXPECT_EQ(ended.out.find("applied"), std::string::npos) << ended.out;
    EXPECT_TRUE(CurrentProfileIs(3)) << "the Apply sequence saves it first: " << ReadText(dir / "program/config.ini");
}

TEST_P(UseEitherWay, AProfileWhoseFileIsMissingOrDamagedIsAppliedAsTheFactoryProfileAndSaidSo)
{
    PlugMouse();
    if (Running()) {
        StartProgram();
        // Once answered, the program has read its profiles on the receiver's arrival.
        ASSERT_EQ(Mousectl({"use", "1"}).exitCode, 0);
    } else {
        // Running `init` creates the data folder and its profile files, so there is a Default3.pro
        // to remove or damage.
        ASSERT_EQ(Mousectl({"init"}).exitCode, 0) << "the data folder as the program makes it";
    }
    // The first pass removes the file and the second overwrites it with text. In each pass the
    // factory profile (index 2) is written and a file of kProfileRecordSize bytes is saved in its
    // place.
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        if (missing)
            std::filesystem::remove(ProfileFile(2));
        else
            WriteText(ProfileFile(2), "not a profile");
        const std::size_t before = Log().size();
        const Ended ended = Mousectl({"use", "3"});
        ASSERT_EQ(ended.exitCode, 0) << ended.out << ended.err;
        EXPECT_NE(ended.out.find("applied profile 3 (the factory profile: its file was missing or damaged)"),
                  std::string::npos)
            << ended.out;
        ExpectWriteOf(2, before);
        EXPECT_EQ(std::filesystem::file_size(ProfileFile(2)), kProfileRecordSize) << "saved in its place";
    }
    // Once the file has been saved by the pass before, the profile comes from it, and no factory
    // notice is printed.
    const Ended again = Mousectl({"use", "3"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out.find("factory"), std::string::npos) << "its file holds it now: " << again.out;
}

TEST_P(UseEitherWay, AnUnplugDuringTheWriteIsToldAsAnUnplug)
{
    // The latency slows every command, so the write is still under way when the unplug arrives.
    PlugMouse({"--latency", "100"});  // a write of a few seconds
    StartProgramIfRunning();
    const std::size_t before = Log().size();
    QProcess use;
    StartMousectl(use, {"use", "2"});
    // The first new log line shows that the write has begun; the unplug is sent only after it.
    ASSERT_TRUE(WaitFor([&] { return Log().size() > before; })) << "the write began";
    Mouse().Tell("unplug\n");
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.exitCode, 1) << ended.out << ended.err;
    EXPECT_NE(ended.err.find("profile 2 is saved as the profile in use, but the mouse did not take it: the "
                               "receiver was unplugged"),
              std::string::npos)
        << ended.err;
}

// testing::Bool() runs false and then true.
INSTANTIATE_TEST_SUITE_P(Ways, UseEitherWay, testing::Bool(), WayName);

class UseInterrupted : public UseProfileProcessTest, public testing::WithParamInterface<int> {
protected:
    // What the running command has printed so far, until it says `text`.
    bool PrintsOut(QProcess& p, const char* text)
    {
        // `printed` is a member and keeps what earlier polls read, so text split across reads is
        // still found and the failure message can show all of it. waitForReadyRead(10) keeps the
        // loop from spinning.
        return WaitFor([&] {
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
    // A stopped program accepts no request, so the command is still waiting for it when the signal
    // arrives.
    Signal(program, SIGSTOP);  // it takes no request now
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(PrintsOut(use, "asked the running halcyrix-mouse")) << printed.toStdString();
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    // If the program is still stopped, the command ended without waiting for an answer that could
    // not come.
    EXPECT_TRUE(Stopped(program)) << "it ended before the program could have answered";
    Signal(program, SIGCONT);
    EXPECT_EQ(ended.exitCode, 1) << ended.err;
    EXPECT_NE(ended.err.find("interrupted before the running halcyrix-mouse took the request to apply profile 2"),
              std::string::npos)
        << ended.err;

    // The program takes requests again, and the one whose sender has gone is not among them.
    const Ended next = Mousectl({"use", "3"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    // The first write after `before` must be profile 3 (index 2): the abandoned request for
    // profile 2 was dropped when the program resumed.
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
    // Signalled only once the program's write has started; the log must still be shorter than a
    // full write, and the program must then finish it, waiting up to 40 s.
    ASSERT_TRUE(WaitFor([&] { return Log().size() > before; })) << "the write began";
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.exitCode, 1) << ended.out << ended.err;
    EXPECT_NE(ended.err.find("interrupted while the running halcyrix-mouse applies profile 2; it goes on"),
              std::string::npos)
        << ended.err;
    EXPECT_LT(Log().size(), before + FactoryProfileCommands(1).size()) << "before the write had ended";
    EXPECT_TRUE(WaitFor([&] { return Log().size() >= before + FactoryProfileCommands(1).size(); }, 40000));
    ExpectWriteOf(1, before);
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_P(UseInterrupted, EndsAtOnceByItselfSayingTheProfileIsSavedButNotConfirmed)
{
    // With no program running and no confirmation, the command itself sits waiting for the
    // confirmation when the signal comes; the profile must already be saved as index 1.
    PlugMouse({"--no-confirm"});
    QProcess use;
    StartMousectl(use, {"use", "2"});
    ASSERT_TRUE(PrintsOut(use, "waiting for the confirmation")) << printed.toStdString();
    Signal(use, GetParam());
    const Ended ended = Finish(use);
    EXPECT_EQ(ended.exitCode, 1) << ended.err;
    EXPECT_NE(ended.err.find("interrupted while waiting for the mouse to confirm profile 2; it is saved as the "
                               "profile in use, but the mouse has not confirmed it"),
              std::string::npos)
        << ended.err;
    EXPECT_TRUE(CurrentProfileIs(1));
}

// One instance for each signal, named for the signal.
INSTANTIATE_TEST_SUITE_P(Signals, UseInterrupted, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& row) { return row.param == SIGINT ? "Sigint" : "Sigterm"; });

TEST_F(UseProfileProcessTest, ARequestWhoseSenderHasGivenUpIsNotAppliedLater)
{
    PlugMouse();
    StartProgram();
    const std::size_t before = Log().size();
    // Stopped without being signalled first, the program cannot answer, so the command gives up
    // with 3. After SIGCONT its queued connection is still there, and the next write must be
    // profile 3, not 2.
    Signal(program, SIGSTOP);
    const Ended ended = Mousectl({"use", "2"});
    EXPECT_EQ(ended.exitCode, 3) << ended.out << ended.err << program.readAllStandardError().toStdString();
    EXPECT_NE(ended.err.find("is not answering"), std::string::npos) << ended.err;
    Signal(program, SIGCONT);

    const Ended next = Mousectl({"use", "3"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    ExpectWriteOf(2, before);
    EXPECT_TRUE(CurrentProfileIs(2));
}

TEST_F(UseProfileProcessTest, AFloodedInstanceSocketIsNotTakenForAnOlderCopy)
{
    PlugMouse();
    StartProgram();
    // Connections that say nothing, as fast as they can be made, the last 100 kept open.
    std::atomic<bool> flooding = true;
    // Connects without blocking as fast as possible. Each success is kept, and when more than 100
    // are open the oldest is dropped from the front, closing it.
    std::thread flood([&flooding, socket = (dir / "runtime/halcyrix-mouse/instance.sock").string()] {
        std::deque<UniqueFd> open;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf bounds the path to sun_path and always ends it with a NUL.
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
    // The thread reads `flooding` by reference, so it stops only after this store, and join waits
    // for it to end.
    flooding = false;
    flood.join();
    // Under the flood the command may succeed or report "is not answering" with 3, but it must
    // never report an older copy.
    EXPECT_EQ(ended.err.find("older"), std::string::npos) << ended.err;
    if (ended.exitCode != 0) {
        EXPECT_EQ(ended.exitCode, 3) << ended.err;
        EXPECT_NE(ended.err.find("is not answering"), std::string::npos) << ended.err;
    }
}

} // namespace
} // namespace halcyrix::test
