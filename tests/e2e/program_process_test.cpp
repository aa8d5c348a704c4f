// halcyrix-mouse as a process: one copy per user, and what a second start does.

#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

class ProgramProcessTest : public testing::Test {
protected:
    ProgramProcessTest()
    {
        // A program folder of its own, so that the files it writes stay here.
        std::filesystem::create_directories(dir / "program");
        std::filesystem::copy_file(PROGRAM_PATH, dir / "program/halcyrix-mouse");
        std::filesystem::create_directory_symlink(std::filesystem::path(PROGRAM_PATH).parent_path() / "skins",
                                                  dir / "program/skins");
        std::filesystem::create_directories(dir / "runtime");
        ::chmod((dir / "runtime").c_str(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "runtime").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        env.remove("HALCYRIX_VIRTUAL_DEVICE_DIR");
    }

    ~ProgramProcessTest() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(2000);
        }
    }

    QString Program() const { return QString::fromStdString((dir / "program/halcyrix-mouse").string()); }

    // CPU time the process has used, in clock ticks; -1 when it is gone.
    static long long CpuTicks(qint64 pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoll(field);
            if (i == 15)
                stime = std::stoll(field);
        }
        return utime + stime;
    }

    // Starts the first copy and waits until it listens for later starts and
    // is past its start-up: it listens before it has built its window, and it
    // handles requests once it idles (an idle copy uses no CPU at all).
    void StartFirst()
    {
        first.setProcessEnvironment(env);
        first.start(Program(), {});
        ASSERT_TRUE(first.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (!std::filesystem::exists(dir / "runtime/halcyrix-mouse/instance.sock") && clock.elapsed() < 10000)
            first.waitForFinished(50);
        ASSERT_TRUE(std::filesystem::exists(dir / "runtime/halcyrix-mouse/instance.sock"))
            << first.readAllStandardError().toStdString();
        long long before = CpuTicks(first.processId());
        for (int still = 0; still < 3 && clock.elapsed() < 30000;) {
            first.waitForFinished(100);
            const long long now = CpuTicks(first.processId());
            still = now == before ? still + 1 : 0;
            before = now;
        }
    }

    int Run(const QStringList& arguments, int* ms = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        second.start(Program(), arguments);
        second.waitForFinished(10000);
        if (ms != nullptr)
            *ms = static_cast<int>(clock.elapsed());
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    TempDir dir;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(ProgramProcessTest, DestroyEndsTheRunningCopy)
{
    // The copy must end within the two seconds Destroy waits; a sanitizer's
    // leak scan at exit is no part of that and can take longer under load.
    const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + (sanitizer.isEmpty() ? "" : ":") + "detect_leaks=0");
    StartFirst();
    int ms = 0;
    EXPECT_EQ(Run({"Destroy"}, &ms), 0);
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(first.waitForFinished(3000)) << "the first copy ended";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit)
        << "it ended by itself, not by force:\n" << first.readAllStandardError().toStdString();
}

TEST_F(ProgramProcessTest, ASecondStartAsksTheFirstToShowAndEnds)
{
    StartFirst();
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Run({"Hide", "Destroy"}), 0) << "two arguments are no request to end";
    EXPECT_EQ(Run({"destroy"}), 0) << "nor is another case";
    EXPECT_FALSE(first.waitForFinished(300));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ProgramProcessTest, DestroyWithoutARunningCopyJustEnds)
{
    int ms = 0;
    EXPECT_EQ(Run({"Destroy"}, &ms), 0);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did no start-up work";
}

} // namespace
} // namespace halcyrix::test
