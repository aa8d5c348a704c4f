// `halcyrix-mousectl status` as a panel runs it: the real program holding
// the virtual mouse (a process of its own, driven on its standard input),
// and the command following it, or reading the receiver when no program runs.

#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// A command left running, its lines of output taken as they come.
struct Running {
    QProcess process;
    std::vector<QJsonObject> lines;
    std::string text;

    void Take()
    {
        text += process.readAllStandardOutput().toStdString();
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n')) {
            const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(0, end)));
            EXPECT_TRUE(json.isObject()) << "not one JSON object: " << text.substr(0, end);
            lines.push_back(json.object());
            text.erase(0, end + 1);
        }
    }
};

bool Connected(const QJsonObject& o) { return o["running"].toBool() && o["connected"].toBool(); }
bool NotRunning(const QJsonObject& o) { return !o["running"].toBool() && o["class"] == "not-running"; }

class StatusProcessTest : public testing::Test {
protected:
    StatusProcessTest()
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

    ~StatusProcessTest() override
    {
        for (QProcess* p : {&program, &mouse})
            End(*p);
        for (auto& f : followers)
            End(f->process);
    }

    static void End(QProcess& p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
    }

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    struct Ended {
        int Status = -1;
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

    Running& Follow()
    {
        auto& f = followers.emplace_back(std::make_unique<Running>());
        f->process.setProcessEnvironment(env);
        f->process.start(Path("program/halcyrix-mousectl"), {"status", "--json", "--follow"});
        EXPECT_TRUE(f->process.waitForStarted(5000));
        return *f;
    }

    // Whether `condition` holds within `ms`, every process's output taken meanwhile.
    bool WaitUntil(const std::function<bool()>& condition, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms) {
            mouse.waitForReadyRead(10);
            said += mouse.readAllStandardOutput();
            for (auto& f : followers) {
                f->process.waitForReadyRead(10);
                f->Take();
            }
        }
        return condition();
    }

    // Whether the last line of every follower satisfies `condition`.
    bool AllFollowers(const std::function<bool(const QJsonObject&)>& condition, int ms = 20000)
    {
        return WaitUntil(
            [&] {
                return std::all_of(followers.begin(), followers.end(),
                                   [&](const auto& f) { return !f->lines.empty() && condition(f->lines.back()); });
            },
            ms);
    }

    bool MouseSays(const char* text)
    {
        return WaitUntil([&] { return said.contains(text) || mouse.state() != QProcess::Running; }, 10000)
            && said.contains(text);
    }

    void PlugMouse()
    {
        said.clear();
        mouse.setProcessEnvironment(env);
        mouse.start(VIRTUAL_MOUSE_PATH, QStringList{});
        ASSERT_TRUE(mouse.waitForStarted(5000));
        ASSERT_TRUE(MouseSays("plugged in")) << mouse.readAllStandardError().toStdString();
    }

    void Tell(const char* command)
    {
        mouse.write(QByteArray(command) + "\n");
        mouse.waitForBytesWritten(2000);
    }

    void StartProgram()
    {
        program.setProcessEnvironment(env);
        program.start(Path("program/halcyrix-mouse"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    TempDir dir;
    QProcessEnvironment env;
    QProcess program;
    QProcess mouse;
    QByteArray said;
    std::vector<std::unique_ptr<Running>> followers;
};

TEST_F(StatusProcessTest, FollowersSeeTheBatteryChargingUnplugReplugAndTheProgramEnding)
{
    PlugMouse();
    StartProgram();
    ASSERT_TRUE(MouseSays("held by a program")) << program.readAllStandardError().toStdString();
    Running& first = Follow();
    Running& second = Follow();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); }));
    EXPECT_FALSE(first.lines.back().contains("percentage")) << "unknown until the mouse reports";
    EXPECT_EQ(first.lines.back()["class"], "unknown");

    Tell("battery 230");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["percentage"].toInt(-1) >= 0; }));
    const Ended once = Mousectl({"status", "--json"});
    EXPECT_EQ(once.Status, 0) << once.Error;
    const QJsonObject asked = QJsonDocument::fromJson(QByteArray::fromStdString(once.Out)).object();
    EXPECT_EQ(asked["percentage"].toInt(-1), first.lines.back()["percentage"].toInt(-2));
    EXPECT_EQ(asked["text"], QString("%1%").arg(asked["percentage"].toInt()));
    EXPECT_EQ(asked["profile"].toInt(), 1);
    EXPECT_TRUE(asked["cpi"].toInt() > 0) << once.Out;

    Tell("charging");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["charging"].toBool(); }));
    EXPECT_EQ(first.lines.back()["class"], "charging");
    const std::size_t whileCharging = first.lines.size();
    // A while of charging: the animation ticks every 750 ms meanwhile, and
    // the virtual mouse reports charging every second.
    WaitUntil([] { return false; }, 2500);

    Tell("unplug");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["running"].toBool() && !o["connected"].toBool(); }));
    EXPECT_EQ(first.lines.back()["class"], "disconnected");
    // The charging animation's ticks changed nothing a follower sees.
    EXPECT_EQ(first.lines.size(), whileCharging + 1);
    ASSERT_TRUE(mouse.waitForFinished(5000));

    PlugMouse();
    ASSERT_TRUE(MouseSays("held by a program"));
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); }));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_TRUE(AllFollowers(NotRunning));
    EXPECT_EQ(first.lines.back()["text"], "");
    EXPECT_EQ(first.process.state(), QProcess::Running) << "it waits for the program to come back";
    EXPECT_EQ(first.lines.size(), second.lines.size());
}

TEST_F(StatusProcessTest, AFollowerStartedBeforeTheProgramWaitsForItWithoutTakingTheReceiver)
{
    PlugMouse();
    Running& follower = Follow();
    ASSERT_TRUE(AllFollowers(NotRunning));
    ASSERT_FALSE(said.contains("held by a program")) << "the follower never opens the receiver";

    StartProgram();
    ASSERT_TRUE(MouseSays("held by a program")) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); }));

    // Across a restart of the program.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_TRUE(AllFollowers(NotRunning));
    StartProgram();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); }));
    EXPECT_GE(follower.lines.size(), 4u);
}

TEST_F(StatusProcessTest, WithoutTheProgramTheCommandReadsTheReceiverItself)
{
    const Ended none = Mousectl({"status"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Error.find("no receiver"), std::string::npos) << none.Error;
    EXPECT_NE(none.Out.find("receiver not connected"), std::string::npos) << none.Out;

    PlugMouse();
    QProcess status;
    status.setProcessEnvironment(env);
    status.start(Path("program/halcyrix-mousectl"), {"status", "--json"});
    ASSERT_TRUE(MouseSays("held by a program"));
    Tell("battery 230");
    ASSERT_TRUE(status.waitForFinished(20000));
    EXPECT_EQ(status.exitCode(), 0) << status.readAllStandardError().toStdString();
    const QByteArray out = status.readAllStandardOutput();
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(json["percentage"].toInt(-1), 41) << out.toStdString();
    EXPECT_TRUE(json["connected"].toBool());
    EXPECT_FALSE(json["running"].toBool());
    ASSERT_TRUE(MouseSays("released")) << "the receiver is let go";

    // No report: the battery is unknown, the CPI level the profile's.
    const Ended silent = Mousectl({"status"});
    EXPECT_EQ(silent.Status, 0) << silent.Error;
    EXPECT_NE(silent.Out.find("battery unknown"), std::string::npos) << silent.Out;
}

// Closing a device sends no event of its own: a command that holds the
// receiver while the program starts must not leave the program without it
// until a replug.
TEST_F(StatusProcessTest, AReceiverACommandHeldWhileTheProgramStartedIsTakenWhenTheCommandEnds)
{
    PlugMouse();
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(Path("program/halcyrix-mousectl"), {"watch"});
    ASSERT_TRUE(MouseSays("held by a program")) << watch.readAllStandardError().toStdString();
    said.clear();

    StartProgram();
    ASSERT_TRUE(MouseSays("denied a second program")) << program.readAllStandardError().toStdString();
    Running& follower = Follow();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["running"].toBool() && !o["connected"].toBool(); }));

    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(10000));
    ASSERT_TRUE(MouseSays("released"));
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); })) << "no replug needed";
    EXPECT_TRUE(MouseSays("held by a program"));
    EXPECT_EQ(follower.lines.back()["class"], "unknown");
}

TEST_F(StatusProcessTest, WrongArgumentsAreRefused)
{
    for (const QStringList& arguments : {QStringList{"status", "--jsn"}, QStringList{"status", "--json", "--json"},
                                         QStringList{"status", "follow"}}) {
        const Ended ended = Mousectl(arguments);
        EXPECT_EQ(ended.Status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(ended.Out.empty());
    }
}

} // namespace
} // namespace halcyrix::test
