// The stand-alone virtual mouse and the command-line companion as separate
// processes: the mouse is found through the virtual device folder, a profile
// is applied and confirmed, and unplugging is seen.

#include "support/process_session.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// The mouse and the command in a session of their own.
class VirtualMouseProcessTest : public ProcessSession {
protected:
    // An empty `file` gives the data folder itself; other names are expected to start with '/'.
    QString Data(const char* file = "") const { return Path("data") + file; }
};

TEST_F(VirtualMouseProcessTest, ListFindsTheReceiverOnlyWhenTheFolderIsGiven)
{
    PlugMouse();
    const ProgramResult listed = Mousectl({"list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_THAT(listed.out, testing::HasSubstr("3A7C:5E10  usage F1F2:F1F2  reports in 6 out 7"));
    EXPECT_THAT(listed.out, testing::HasSubstr("receiver (can be opened)"));

    // Removing the variable from the environment used for later processes makes `list` look only
    // at real devices.
    env.remove("HALCYRIX_VIRTUAL_DEVICE_DIR");
    const ProgramResult plain = Mousectl({"list"});
    EXPECT_THAT(plain.out, testing::Not(testing::HasSubstr("3A7C:5E10"))) << "virtual devices are off unless asked for";
}

TEST_F(VirtualMouseProcessTest, ARelativeDeviceFolderIsRefusedByBothPrograms)
{
    env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", "relative/devices");
    // Started directly rather than through PlugMouse, so its early exit code and stderr can be
    // read.
    QProcess mouse;
    mouse.setProcessEnvironment(env);
    mouse.start(VIRTUAL_MOUSE_PATH, {});
    ASSERT_TRUE(mouse.waitForFinished(5000));
    EXPECT_EQ(mouse.exitCode(), 1);
    EXPECT_TRUE(mouse.readAllStandardError().contains("\"relative/devices\" is not an absolute path"));
    const ProgramResult listed = Mousectl({"list"});
    EXPECT_THAT(listed.err, testing::HasSubstr("\"relative/devices\" is not an absolute path"));
}

TEST_F(VirtualMouseProcessTest, AReceiverInUseIsNamedSo)
{
    PlugMouse();
    // `watch` opens the receiver, and its first output shows that it holds it before `apply` and
    // `list` try to open it.
    QProcess watch;  // holds the receiver
    StartMousectl(watch, {"watch"});
    ASSERT_TRUE(watch.waitForReadyRead(5000));
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);

    const ProgramResult applied = Mousectl({"apply", Data("/config/Default1.pro")});
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_THAT(applied.err, testing::HasSubstr("cannot be opened: it is in use by another program"));
    const ProgramResult listed = Mousectl({"list"});
    EXPECT_THAT(listed.out, testing::HasSubstr("receiver (cannot be opened: it is in use by another program)"));
    // Killed so that the receiver is free again.
    watch.kill();
    watch.waitForFinished(2000);
}

TEST_F(VirtualMouseProcessTest, ApplyTakesItsSecondsStrictly)
{
    // A fraction, a very large value, zero, a negative and a word are each refused with exit 2.
    // The file name does not exist, so the seconds are checked first.
    for (const char* seconds : {"1.5", "2147484", "0", "-3", "ten"}) {
        const ProgramResult applied = Mousectl({"apply", "any.pro", seconds});
        EXPECT_EQ(applied.exitCode, 2) << seconds;
        EXPECT_THAT(applied.err, testing::HasSubstr("SECONDS must be a whole number")) << seconds;
    }
}

TEST_F(VirtualMouseProcessTest, ApplyWritesTheProfileAndTheMouseConfirmsIt)
{
    PlugMouse();
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const ProgramResult applied = Mousectl({"apply", Data("/config/Default3.pro")});
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_THAT(applied.out, testing::HasSubstr("the mouse confirmed the profile"));

    // Factory profile: 5 single keys, 7 disable streams of 4, the CPI cycle,
    // mode and six levels, then the final mode after the confirmation.
    const std::string log = ReadText(dir / "commands.log");
    // 5 + 28 + 1 + 7 + 1 = 42 lines, one per command.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5 + 7 * 4 + 1 + 7 + 1) << log;
    // 17 characters are the first command's six two-digit bytes and five spaces: 6 × 2 + 5.
    EXPECT_EQ(log.substr(0, 17), "53 00 FF 5A B5 00");
    EXPECT_NE(log.find("B2 01 00 09 09 00"), std::string::npos) << "profile 3's light colour on the current level";
}

TEST_F(VirtualMouseProcessTest, ApplyFailsWithoutConfirmation)
{
    PlugMouse();
    Mouse().Tell("confirm off\n");
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    // The third argument limits the wait for the confirmation to 3 seconds, so the failure comes
    // sooner.
    const ProgramResult applied = Mousectl({"apply", Data("/config/Default1.pro"), "3"});
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_THAT(applied.err, testing::HasSubstr("no confirmation"));
}

// What the mouse does to an apply, and the one line the apply ends with.
struct ApplyFailure {
    const char* Name;
    const char* BeforeApply;   // told to the mouse before the apply starts
    const char* WhileWaiting;  // told once the apply waits for the confirmation
    const char* Told;
};

// Makes gtest print a row by its Name instead of its raw bytes.
void PrintTo(const ApplyFailure& row, std::ostream* out) { *out << row.Name; }

class ApplyFails : public VirtualMouseProcessTest, public testing::WithParamInterface<ApplyFailure> {};

TEST_P(ApplyFails, WithOneLineSayingWhy)
{
    const ApplyFailure& row = GetParam();
    PlugMouse();
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    Mouse().Tell(row.BeforeApply);
    // The mouse takes its commands in order: once it prints its state, it has
    // taken the one before.
    Mouse().Tell("state\n");
    // The test waits for the state line instead of a fixed delay.
    ASSERT_TRUE(Mouse().Says("report rate code")) << Mouse().said.toStdString();
    QProcess apply;
    StartMousectl(apply, {"apply", Data("/config/Default1.pro"), "60"});
    // An empty WhileWaiting means nothing is told during the wait: the row fails before any
    // confirmation is awaited.
    if (*row.WhileWaiting != '\0') {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Collects stdout for up to 10 s until the command reports that it is waiting.
        while (!out.contains("waiting for the confirmation") && clock.elapsed() < 10000) {
            apply.waitForReadyRead(100);
            out += apply.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("waiting for the confirmation")) << out.toStdString();
        Mouse().Tell(row.WhileWaiting);
    }
    ASSERT_TRUE(apply.waitForFinished(30000));
    EXPECT_EQ(apply.exitCode(), 1);
    // An exact match, so any extra line on stderr fails the row.
    EXPECT_EQ(QString::fromLocal8Bit(apply.readAllStandardError()), QString::fromUtf8(row.Told));
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, ApplyFails,
    testing::Values(
        ApplyFailure{"Unplugged", "confirm off\n", "unplug\n",
                     "halcyrix-mousectl: the write stopped: the receiver was unplugged\n"},
        ApplyFailure{"NotAnswering", "drop -1\n", "",
                     "halcyrix-mousectl: writing the profile failed: the mouse did not acknowledge in time\n"},
        ApplyFailure{"NotAnsweringAResend", "confirm off\n", "drop -1\n",
                     "halcyrix-mousectl: resending mode and CPI levels failed: the mouse did not acknowledge in "
                     "time\n"}),
    [](const testing::TestParamInfo<ApplyFailure>& p) { return std::string(p.param.Name); });

TEST_F(VirtualMouseProcessTest, AnApplyInterruptedWhileWaitingForTheConfirmationSaysSo)
{
    PlugMouse();
    Mouse().Tell("confirm off\n");
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    // Each signal gets a fresh apply; the mouse stays in "confirm off" between them.
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess apply;
        StartMousectl(apply, {"apply", Data("/config/Default1.pro"), "60"});
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("waiting for the confirmation") && clock.elapsed() < 10000) {
            apply.waitForReadyRead(100);
            out += apply.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("waiting for the confirmation")) << out.toStdString();
        ::kill(static_cast<pid_t>(apply.processId()), signal);
        ASSERT_TRUE(apply.waitForFinished(5000)) << signal;
        // NormalExit means the command handled the signal and exited with 1, rather than being
        // ended by it.
        EXPECT_EQ(apply.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(apply.exitCode(), 1) << signal;
        const QString err = QString::fromLocal8Bit(apply.readAllStandardError());
        EXPECT_EQ(err, "halcyrix-mousectl: interrupted while waiting for the mouse to confirm\n") << signal;
    }
}

TEST_F(VirtualMouseProcessTest, WatchSeesReportsAndTheUnplug)
{
    PlugMouse();
    QProcess watch;
    StartMousectl(watch, {"watch"});
    ASSERT_TRUE(watch.waitForReadyRead(5000));  // "watching ..."
    // The unplug at the end makes `watch` end by itself with exit code 0, after it has reported
    // the lines before it.
    Mouse().Tell("battery 230\ncpi\nreport 76 FF\nbattery 252\nunplug\n");
    const bool finished = watch.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(watch.readAllStandardOutput());
    ASSERT_TRUE(finished) << out.toStdString() << Mouse().process.readAllStandardOutput().toStdString();
    EXPECT_EQ(watch.exitCode(), 0);
    // 41.9 % of the way from 212 to 255: the gauge's caption and the tray say 41%.
    EXPECT_TRUE(out.contains("battery 230, picture BatteryState2.bmp, 41%\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("CPI level 3")) << out.toStdString();
    EXPECT_TRUE(out.contains("invalid CPI level report (255)")) << out.toStdString();
    // The invalid report must not also appear as a level one higher.
    EXPECT_FALSE(out.contains("CPI level 256")) << out.toStdString();
    EXPECT_TRUE(out.contains("battery sample 252 (outside the valid range, dropped)")) << out.toStdString();
    EXPECT_TRUE(out.contains("receiver unplugged")) << out.toStdString();
}

} // namespace
} // namespace halcyrix::test
