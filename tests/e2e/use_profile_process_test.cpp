// `halcyrix-mousectl use N` as a script runs it: handed to the running
// halcyrix-mouse, or, with none running, written by the command itself;
// the virtual mouse, a process of its own, logs what reaches it.

#include "platform/file_locks.h"
#include "support/expected_commands.h"
#include "support/temp_dir.h"
#include "virtualmouse/mouse_firmware.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <sstream>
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

    void PlugMouse()
    {
        mouse.setProcessEnvironment(env);
        mouse.start(VIRTUAL_MOUSE_PATH, {"--log", Path("commands.log")});
        ASSERT_TRUE(mouse.waitForStarted(5000));
        ASSERT_TRUE(MouseSays("plugged in")) << mouse.readAllStandardError().toStdString();
    }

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
    program.setProcessEnvironment(env);
    program.start(Path("program/halcyrix-mouse"), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(MouseSays("held by a program")) << program.readAllStandardError().toStdString();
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
    EXPECT_NE(ended.Error.find("does not answer"), std::string::npos) << ended.Error;
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did not act itself";
}

} // namespace
} // namespace halcyrix::test
