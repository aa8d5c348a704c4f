// The stand-alone virtual mouse and the command-line companion as separate
// processes: the mouse is found through the virtual device folder, a profile
// is applied and confirmed, and unplugging is seen.

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

class VirtualMouseProcessTest : public testing::Test {
protected:
    VirtualMouseProcessTest()
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", QString::fromStdString((dir / "devices").string()));
    }

    ~VirtualMouseProcessTest() override
    {
        if (mouse.state() != QProcess::NotRunning) {
            mouse.kill();
            mouse.waitForFinished(2000);
        }
    }

    // Types commands at the virtual mouse.
    void Tell(const char* commands)
    {
        mouse.write(commands);
        ASSERT_TRUE(mouse.waitForBytesWritten(2000));
    }

    void StartMouse()
    {
        mouse.setProcessEnvironment(env);
        mouse.start(VIRTUAL_MOUSE_PATH, {"--log", QString::fromStdString((dir / "commands.log").string())});
        ASSERT_TRUE(mouse.waitForStarted(5000));
        // It says where it is plugged in once it listens.
        QElapsedTimer clock;
        clock.start();
        while (!mouseOutput.contains("plugged in") && clock.elapsed() < 5000) {
            mouse.waitForReadyRead(100);
            mouseOutput += mouse.readAllStandardOutput();
        }
        ASSERT_TRUE(mouseOutput.contains("plugged in")) << mouseOutput.toStdString();
    }

    struct Result {
        int exitCode;
        QString out;
        QString err;
    };

    Result Mousectl(const QStringList& args)
    {
        QProcess ctl;
        ctl.setProcessEnvironment(env);
        ctl.start(MOUSECTL_PATH, args);
        ctl.waitForFinished(30000);
        return {ctl.exitCode(), QString::fromLocal8Bit(ctl.readAllStandardOutput()),
                QString::fromLocal8Bit(ctl.readAllStandardError())};
    }

    TempDir dir;
    QProcessEnvironment env;
    QProcess mouse;
    QByteArray mouseOutput;
};

TEST_F(VirtualMouseProcessTest, ListFindsTheReceiverOnlyWhenTheFolderIsGiven)
{
    StartMouse();
    const Result listed = Mousectl({"list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(listed.out.contains("3A7C:5E10  usage F1F2:F1F2  reports in 6 out 7")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("receiver (can be opened)")) << listed.out.toStdString();

    env.remove("HALCYRIX_VIRTUAL_DEVICE_DIR");
    const Result plain = Mousectl({"list"});
    EXPECT_FALSE(plain.out.contains("3A7C:5E10")) << "virtual devices are off unless asked for";
}

TEST_F(VirtualMouseProcessTest, ARelativeDeviceFolderIsRefusedByBothPrograms)
{
    env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", "relative/devices");
    mouse.setProcessEnvironment(env);
    mouse.start(VIRTUAL_MOUSE_PATH, {});
    ASSERT_TRUE(mouse.waitForFinished(5000));
    EXPECT_EQ(mouse.exitCode(), 1);
    EXPECT_TRUE(mouse.readAllStandardError().contains("\"relative/devices\" is not an absolute path"));
    const Result listed = Mousectl({"list"});
    EXPECT_TRUE(listed.err.contains("\"relative/devices\" is not an absolute path")) << listed.err.toStdString();
}

TEST_F(VirtualMouseProcessTest, AReceiverInUseIsNamedSo)
{
    StartMouse();
    QProcess watch;  // holds the receiver
    watch.setProcessEnvironment(env);
    watch.start(MOUSECTL_PATH, {"watch"});
    ASSERT_TRUE(watch.waitForReadyRead(5000));
    ASSERT_EQ(Mousectl({"init", QString::fromStdString((dir / "data").string())}).exitCode, 0);

    const Result applied = Mousectl({"apply", QString::fromStdString((dir / "data/config/Default1.pro").string())});
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_TRUE(applied.err.contains("cannot be opened: it is in use by another program")) << applied.err.toStdString();
    const Result listed = Mousectl({"list"});
    EXPECT_TRUE(listed.out.contains("receiver (cannot be opened: it is in use by another program)"))
        << listed.out.toStdString();
    watch.kill();
    watch.waitForFinished(2000);
}

TEST_F(VirtualMouseProcessTest, ApplyTakesItsSecondsStrictly)
{
    for (const char* seconds : {"1.5", "2147484", "0", "-3", "ten"}) {
        const Result applied = Mousectl({"apply", "any.pro", seconds});
        EXPECT_EQ(applied.exitCode, 2) << seconds;
        EXPECT_TRUE(applied.err.contains("SECONDS must be a whole number")) << seconds;
    }
}

TEST_F(VirtualMouseProcessTest, ApplyWritesTheProfileAndTheMouseConfirmsIt)
{
    StartMouse();
    ASSERT_EQ(Mousectl({"init", QString::fromStdString((dir / "data").string())}).exitCode, 0);
    const Result applied = Mousectl({"apply", QString::fromStdString((dir / "data/config/Default3.pro").string())});
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_TRUE(applied.out.contains("the mouse confirmed the profile")) << applied.out.toStdString();

    // Factory profile: 5 single keys, 7 disable streams of 4, the CPI cycle,
    // mode and six levels, then the final mode after the confirmation.
    const std::string log = ReadText(dir / "commands.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5 + 7 * 4 + 1 + 7 + 1) << log;
    EXPECT_EQ(log.substr(0, 17), "53 00 FF 5A B5 00");
    EXPECT_NE(log.find("B2 01 00 09 09 00"), std::string::npos) << "profile 3's light colour on the current level";
}

TEST_F(VirtualMouseProcessTest, ApplyFailsWithoutConfirmation)
{
    StartMouse();
    Tell("confirm off\n");
    ASSERT_EQ(Mousectl({"init", QString::fromStdString((dir / "data").string())}).exitCode, 0);
    const Result applied =
        Mousectl({"apply", QString::fromStdString((dir / "data/config/Default1.pro").string()), "3"});
    EXPECT_EQ(applied.exitCode, 1);
    EXPECT_TRUE(applied.err.contains("no confirmation")) << applied.err.toStdString();
}

// What the mouse does to an apply, and the one line the apply ends with.
struct ApplyFailure {
    const char* Name;
    const char* BeforeApply;   // told to the mouse before the apply starts
    const char* WhileWaiting;  // told once the apply waits for the confirmation
    const char* Told;
};

void PrintTo(const ApplyFailure& row, std::ostream* out) { *out << row.Name; }

class ApplyFails : public VirtualMouseProcessTest, public testing::WithParamInterface<ApplyFailure> {};

TEST_P(ApplyFails, WithOneLineSayingWhy)
{
    const ApplyFailure& row = GetParam();
    StartMouse();
    ASSERT_EQ(Mousectl({"init", QString::fromStdString((dir / "data").string())}).exitCode, 0);
    Tell(row.BeforeApply);
    // The mouse takes its commands in order: once it prints its state, it has
    // taken the one before.
    Tell("state\n");
    QElapsedTimer told;
    told.start();
    while (!mouseOutput.contains("report rate code") && told.elapsed() < 10000) {
        mouse.waitForReadyRead(100);
        mouseOutput += mouse.readAllStandardOutput();
    }
    ASSERT_TRUE(mouseOutput.contains("report rate code")) << mouseOutput.toStdString();
    QProcess apply;
    apply.setProcessEnvironment(env);
    apply.start(MOUSECTL_PATH, {"apply", QString::fromStdString((dir / "data/config/Default1.pro").string()), "60"});
    if (*row.WhileWaiting != '\0') {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("waiting for the confirmation") && clock.elapsed() < 10000) {
            apply.waitForReadyRead(100);
            out += apply.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("waiting for the confirmation")) << out.toStdString();
        Tell(row.WhileWaiting);
    }
    ASSERT_TRUE(apply.waitForFinished(30000));
    EXPECT_EQ(apply.exitCode(), 1);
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
    StartMouse();
    Tell("confirm off\n");
    ASSERT_EQ(Mousectl({"init", QString::fromStdString((dir / "data").string())}).exitCode, 0);
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess apply;
        apply.setProcessEnvironment(env);
        apply.start(MOUSECTL_PATH, {"apply", QString::fromStdString((dir / "data/config/Default1.pro").string()), "60"});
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
        EXPECT_EQ(apply.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(apply.exitCode(), 1) << signal;
        const QString err = QString::fromLocal8Bit(apply.readAllStandardError());
        EXPECT_EQ(err, "halcyrix-mousectl: interrupted while waiting for the mouse to confirm\n") << signal;
    }
}

TEST_F(VirtualMouseProcessTest, WatchSeesReportsAndTheUnplug)
{
    StartMouse();
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(MOUSECTL_PATH, {"watch"});
    ASSERT_TRUE(watch.waitForReadyRead(5000));  // "watching ..."
    Tell("battery 230\ncpi\nreport 76 FF\nbattery 252\nunplug\n");
    const bool finished = watch.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(watch.readAllStandardOutput());
    ASSERT_TRUE(finished) << out.toStdString() << QString::fromLocal8Bit(mouse.readAllStandardOutput()).toStdString();
    EXPECT_EQ(watch.exitCode(), 0);
    // 41.9 % of the way from 212 to 255: the gauge's caption and the tray say 41%.
    EXPECT_TRUE(out.contains("battery 230, picture BatteryState2.bmp, 41%\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("CPI level 3")) << out.toStdString();
    EXPECT_TRUE(out.contains("invalid CPI level report (255)")) << out.toStdString();
    EXPECT_FALSE(out.contains("CPI level 256")) << out.toStdString();
    EXPECT_TRUE(out.contains("battery sample 252 (outside the valid range, dropped)")) << out.toStdString();
    EXPECT_TRUE(out.contains("receiver unplugged")) << out.toStdString();
}

} // namespace
} // namespace halcyrix::test
