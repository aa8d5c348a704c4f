// `halcyrix-mousectl status` as a panel runs it: the real program holding
// the virtual mouse (a process of its own, driven on its standard input),
// and the command following it, or reading the receiver when no program runs.

#include "support/process_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// A `status --json --follow` left running, its lines of output taken as they come.
struct Follower {
    QProcess& process;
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

// The program and the command share the program folder, and so the data
// folder, as in an unpacked copy.
class StatusProcessTest : public ProcessSession {
protected:
    using Ended = ProgramResult;

    Follower& Follow()
    {
        QProcess& p = NewProcess();
        StartMousectl(p, {"status", "--json", "--follow"});
        return *followers_.emplace_back(std::make_unique<Follower>(Follower{p, {}, {}}));
    }

    // Whether `condition` holds within `ms`, the followers' lines taken meanwhile.
    bool WaitUntil(const std::function<bool()>& condition, int ms = 20000)
    {
        return WaitFor(
            [&] {
                for (auto& f : followers_)
                    f->Take();
                return condition();
            },
            ms);
    }

    // Whether the last line of every follower satisfies `condition`.
    bool AllFollowers(const std::function<bool(const QJsonObject&)>& condition, int ms = 20000)
    {
        return WaitUntil(
            [&] {
                return std::all_of(followers_.begin(), followers_.end(),
                                   [&](const auto& f) { return !f->lines.empty() && condition(f->lines.back()); });
            },
            ms);
    }

private:
    std::vector<std::unique_ptr<Follower>> followers_;
};

TEST_F(StatusProcessTest, FollowersSeeTheBatteryChargingUnplugReplugAndTheProgramEnding)
{
    PlugMouse();
    StartProgram();
    ASSERT_TRUE(Mouse().Says("held by a program")) << program.readAllStandardError().toStdString();
    Follower& first = Follow();
    Follower& second = Follow();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); }));
    EXPECT_FALSE(first.lines.back().contains("percentage")) << "unknown until the mouse reports";
    EXPECT_EQ(first.lines.back()["class"], "unknown");

    Mouse().Tell("battery 230\n");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["percentage"].toInt(-1) >= 0; }));
    const Ended once = Mousectl({"status", "--json"});
    EXPECT_EQ(once.exitCode, 0) << once.err;
    const QJsonObject asked = QJsonDocument::fromJson(QByteArray::fromStdString(once.out)).object();
    EXPECT_EQ(asked["percentage"].toInt(-1), first.lines.back()["percentage"].toInt(-2));
    EXPECT_EQ(asked["text"], QString("%1%").arg(asked["percentage"].toInt()));
    EXPECT_EQ(asked["profile"].toInt(), 1);
    EXPECT_TRUE(asked["cpi"].toInt() > 0) << once.out;

    Mouse().Tell("charging\n");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["charging"].toBool(); }));
    EXPECT_EQ(first.lines.back()["class"], "charging");
    const std::size_t whileCharging = first.lines.size();
    // A while of charging: the animation ticks every 750 ms meanwhile, and
    // the virtual mouse reports charging every second.
    WaitUntil([] { return false; }, 2500);

    Mouse().Tell("unplug\n");
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["running"].toBool() && !o["connected"].toBool(); }));
    EXPECT_EQ(first.lines.back()["class"], "disconnected");
    // The charging animation's ticks changed nothing a follower sees.
    EXPECT_EQ(first.lines.size(), whileCharging + 1);
    ASSERT_TRUE(Mouse().process.waitForFinished(5000));

    PlugMouse();
    ASSERT_TRUE(Mouse().Says("held by a program"));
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
    Follower& follower = Follow();
    ASSERT_TRUE(AllFollowers(NotRunning));
    ASSERT_FALSE(Mouse().Says("held by a program", 0)) << "the follower never opens the receiver";

    StartProgram();
    ASSERT_TRUE(Mouse().Says("held by a program")) << program.readAllStandardError().toStdString();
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
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no receiver"), std::string::npos) << none.err;
    EXPECT_NE(none.out.find("receiver not connected"), std::string::npos) << none.out;

    PlugMouse();
    QProcess& status = NewProcess();
    StartMousectl(status, {"status", "--json"});
    ASSERT_TRUE(Mouse().Says("held by a program"));
    Mouse().Tell("battery 230\n");
    ASSERT_TRUE(status.waitForFinished(20000));
    EXPECT_EQ(status.exitCode(), 0) << status.readAllStandardError().toStdString();
    const QByteArray out = status.readAllStandardOutput();
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(json["percentage"].toInt(-1), 41) << out.toStdString();
    EXPECT_TRUE(json["connected"].toBool());
    EXPECT_FALSE(json["running"].toBool());
    ASSERT_TRUE(Mouse().Says("released")) << "the receiver is let go";

    // No report: the battery is unknown, the CPI level the profile's.
    const Ended silent = Mousectl({"status"});
    EXPECT_EQ(silent.exitCode, 0) << silent.err;
    EXPECT_NE(silent.out.find("battery unknown"), std::string::npos) << silent.out;
}

// Closing a device sends no event of its own: a command that holds the
// receiver while the program starts must not leave the program without it
// until a replug.
TEST_F(StatusProcessTest, AReceiverACommandHeldWhileTheProgramStartedIsTakenWhenTheCommandEnds)
{
    PlugMouse();
    QProcess& watch = NewProcess();
    StartMousectl(watch, {"watch"});
    ASSERT_TRUE(Mouse().Says("held by a program")) << watch.readAllStandardError().toStdString();
    Mouse().said.clear();

    StartProgram();
    ASSERT_TRUE(Mouse().Says("denied a second program")) << program.readAllStandardError().toStdString();
    Follower& follower = Follow();
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return o["running"].toBool() && !o["connected"].toBool(); }));

    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(10000));
    ASSERT_TRUE(Mouse().Says("released"));
    ASSERT_TRUE(AllFollowers([](const QJsonObject& o) { return Connected(o); })) << "no replug needed";
    EXPECT_TRUE(Mouse().Says("held by a program"));
    EXPECT_EQ(follower.lines.back()["class"], "unknown");
}

TEST_F(StatusProcessTest, WrongArgumentsAreRefused)
{
    for (const QStringList& arguments : {QStringList{"status", "--jsn"}, QStringList{"status", "--json", "--json"},
                                         QStringList{"status", "follow"}}) {
        const Ended ended = Mousectl(arguments);
        EXPECT_EQ(ended.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(ended.out.empty());
    }
}

} // namespace
} // namespace halcyrix::test
