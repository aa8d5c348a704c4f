// halcyrix-mouse as a process: one copy per user, and what a second start does.

#include "platform/file_locks.h"
#include "platform/unique_fd.h"
#include "support/process_session.h"
#include "support/row_name.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// The program without a mouse: virtual devices are off.
class ProgramProcessTest : public ProcessSession {
protected:
    ProgramProcessTest() { env.remove("HALCYRIX_VIRTUAL_DEVICE_DIR"); }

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
        StartProgram();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(ProgramListens()) << first.readAllStandardError().toStdString();
        long long before = CpuTicks(first.processId());
        for (int still = 0; still < 3 && clock.elapsed() < 30000;) {
            first.waitForFinished(100);
            const long long now = CpuTicks(first.processId());
            still = now == before ? still + 1 : 0;
            before = now;
        }
    }

    struct Ended {
        int Status = -1;  // -1: it crashed or did not end
        std::string Error;
        int Ms = 0;
    };

    // Runs the program (or `wrapper` with the program and the arguments
    // after its own) to its end.
    Ended RunToEnd(const QStringList& arguments, const QStringList& wrapper = {}) const
    {
        QElapsedTimer clock;
        clock.start();
        const ProgramResult ended = wrapper.isEmpty()
            ? Run(ProgramFile(), arguments, 15000)
            : Run(wrapper[0], wrapper.mid(1) + QStringList{ProgramFile()} + arguments, 15000);
        return {ended.exitCode, ended.err, static_cast<int>(clock.elapsed())};
    }

    int RunSecond(const QStringList& arguments, int* ms = nullptr) const
    {
        const Ended ended = RunToEnd(arguments);
        if (ms != nullptr)
            *ms = ended.Ms;
        return ended.Status;
    }

    std::filesystem::path Runtime() const { return dir / "runtime"; }
    std::filesystem::path InstanceFolder() const { return dir / "runtime/halcyrix-mouse"; }

    QProcess& first = program;
};

TEST_F(ProgramProcessTest, DestroyEndsTheRunningCopy)
{
    // The copy must end within the two seconds Destroy waits; a sanitizer's
    // leak scan at exit is no part of that and can take longer under load.
    const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + (sanitizer.isEmpty() ? "" : ":") + "detect_leaks=0");
    StartFirst();
    int ms = 0;
    EXPECT_EQ(RunSecond({"Destroy"}, &ms), 0);
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(first.waitForFinished(3000)) << "the first copy ended";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit)
        << "it ended by itself, not by force:\n" << first.readAllStandardError().toStdString();
}

TEST_F(ProgramProcessTest, ASecondStartAsksTheFirstToShowAndEnds)
{
    StartFirst();
    EXPECT_EQ(RunSecond({}), 0);
    EXPECT_EQ(RunSecond({"Hide", "Destroy"}), 0) << "two arguments are no request to end";
    EXPECT_EQ(RunSecond({"destroy"}), 0) << "nor is another case";
    EXPECT_FALSE(first.waitForFinished(300));
    EXPECT_EQ(first.state(), QProcess::Running);
}

// With no display at all Qt would abort; the program says what is missing
// and ends with its own status, without touching its files.
TEST_F(ProgramProcessTest, WithoutADesktopSessionItSaysSoAndEndsWithItsOwnStatus)
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        env.remove(name);
    for (const QStringList& arguments : {QStringList{}, QStringList{"Hide"}}) {
        const Ended ended = RunToEnd(arguments);
        EXPECT_EQ(ended.Status, 4) << ended.Error;
        EXPECT_NE(ended.Error.find("halcyrix-mouse: no desktop session"), std::string::npos) << ended.Error;
        EXPECT_EQ(ended.Error.find("abort"), std::string::npos) << ended.Error;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did no start-up work";
    const Ended help = RunToEnd({"--help"});
    EXPECT_EQ(help.Status, 0) << "the usage needs no display";
}

TEST_F(ProgramProcessTest, DestroyWithoutARunningCopyJustEnds)
{
    int ms = 0;
    EXPECT_EQ(RunSecond({"Destroy"}, &ms), 0);
    EXPECT_LT(ms, 3000);
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did no start-up work";
}

// A runtime folder the program cannot use: it says why and ends with its
// own status, at once, whatever it was asked, and does no start-up work.
struct RuntimeState {
    const char* what;
    // Prepares the state; false when this system cannot make it.
    bool (*make)(const std::filesystem::path& runtime, QProcessEnvironment& env, QStringList& wrapper);
    const char* reason;
};

void PrintTo(const RuntimeState& s, std::ostream* os) { *os << s.what; }

void MakePrivate(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
}

const RuntimeState kRuntimeStates[] = {
    {"runtime folder writable by all",
     [](const auto& r, auto&, auto&) { return ::chmod(r.c_str(), 0777) == 0; }, "can be written by other users"},
    {"instance folder is a symbolic link",
     [](const auto& r, auto&, auto&) {
         MakePrivate(r / "elsewhere");
         std::filesystem::create_directory_symlink(r / "elsewhere", r / "halcyrix-mouse");
         return true;
     },
     "is a symbolic link"},
    {"lock is a folder",
     [](const auto& r, auto&, auto&) {
         MakePrivate(r / "halcyrix-mouse/instance.lock");
         return true;
     },
     "instance.lock is a folder"},
    {"socket is a folder",
     [](const auto& r, auto&, auto&) {
         MakePrivate(r / "halcyrix-mouse/instance.sock");
         return true;
     },
     "instance.sock is a folder"},
    {"no runtime folder and the shared fallback taken by another user",
     [](const auto& r, auto& env, auto&) {
         if (::geteuid() != 0)
             return false;  // only the superuser can give a folder away
         env.remove("XDG_RUNTIME_DIR");
         env.insert("TMPDIR", QString::fromStdString(r.string()));
         const auto taken = r / ("halcyrix-mouse-" + std::to_string(::geteuid()));
         MakePrivate(taken);
         return ::chown(taken.c_str(), 65534, 65534) == 0;
     },
     "belongs to another user"},
    {"runtime file system full",
     [](const auto& r, auto&, auto& wrapper) {
         // A file system of its own with no free inode, in a mount
         // namespace of the program's own.
         QProcess probe;
         probe.start("unshare", {"--mount", "true"});
         if (!probe.waitForFinished(5000) || probe.exitCode() != 0)
             return false;
         wrapper = {"unshare", "--mount", "sh", "-c",
                    "mount -t tmpfs -o size=4k,nr_inodes=1 tmpfs \"$0\" && exec \"$@\"",
                    QString::fromStdString(r.string())};
         return true;
     },
     "No space left on device"},
};

class UnusableRuntimeFolder : public ProgramProcessTest, public testing::WithParamInterface<RuntimeState> {};

TEST_P(UnusableRuntimeFolder, TheStartSaysWhyAndEndsWithItsOwnStatus)
{
    QStringList wrapper;
    if (!GetParam().make(Runtime(), env, wrapper))
        GTEST_SKIP() << "this system cannot make the state";
    for (const QStringList& arguments : {QStringList{}, QStringList{"Destroy"}, QStringList{"Hide"}}) {
        const Ended ended = RunToEnd(arguments, wrapper);
        EXPECT_EQ(ended.Status, 2) << arguments.join(' ').toStdString() << ": " << ended.Error;
        EXPECT_NE(ended.Error.find("halcyrix-mouse: cannot make sure that only one copy runs: "), std::string::npos)
            << ended.Error;
        EXPECT_NE(ended.Error.find(GetParam().reason), std::string::npos) << ended.Error;
        EXPECT_LT(ended.Ms, 5000);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "program/config.ini")) << "it did no start-up work";
}

INSTANTIATE_TEST_SUITE_P(States, UnusableRuntimeFolder, testing::ValuesIn(kRuntimeStates),
                         RowName());

TEST_F(ProgramProcessTest, AnEmptyOrGarbledLockWhoseHolderIsGoneIsTakenOver)
{
    MakePrivate(InstanceFolder());
    for (const std::string content : {"", "\x01garbage\n"}) {
        WriteText(InstanceFolder() / "instance.lock", content);
        StartFirst();
        EXPECT_EQ(RunSecond({"Destroy"}), 0);
        EXPECT_TRUE(first.waitForFinished(5000));
    }
}

TEST_F(ProgramProcessTest, ARequestThatReachesNoRunningCopyIsNoSuccess)
{
    // This test holds the lock, as a copy that lost its socket would.
    MakePrivate(InstanceFolder());
    const LockAttempt held = TryLockFile((InstanceFolder() / "instance.lock").string());
    ASSERT_EQ(held.State, LockAttempt::Result::Taken);
    for (const QStringList& arguments : {QStringList{}, QStringList{"Destroy"}}) {
        const Ended ended = RunToEnd(arguments);
        EXPECT_EQ(ended.Status, 3) << arguments.join(' ').toStdString() << ": " << ended.Error;
        EXPECT_NE(ended.Error.find("does not answer"), std::string::npos) << ended.Error;
        EXPECT_NE(ended.Error.find("process " + std::to_string(::getpid())), std::string::npos) << ended.Error;
    }
}

TEST_F(ProgramProcessTest, IdleConnectionsPastTheDescriptorLimitLeaveTheCopyListening)
{
    // The first copy may open few files; far more peers connect and say nothing.
    programSetUp = [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 128;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    };
    StartFirst();
    const std::string socketPath = (InstanceFolder() / "instance.sock").string();
    std::vector<UniqueFd> idle;
    QElapsedTimer clock;
    clock.start();
    while (idle.size() < 400 && clock.elapsed() < 20000) {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            idle.push_back(std::move(fd));
        else
            first.waitForFinished(5);  // the queue is full: give the copy a moment to take them
    }
    ASSERT_EQ(idle.size(), 400u) << "the copy kept taking connections";
    EXPECT_TRUE(std::filesystem::is_socket(socketPath)) << "and kept its socket";
    EXPECT_EQ(RunSecond({}), 0) << "a real request still gets through";
    const Ended destroy = RunToEnd({"Destroy"});
    EXPECT_EQ(destroy.Status, 0) << destroy.Error;
    EXPECT_TRUE(first.waitForFinished(5000)) << "Destroy ended it";
}

TEST_F(ProgramProcessTest, AFramePictureRefusedForItsSizeSaysNoSkinFiles)
{
    // The shipped skin, but the frame's picture asks for 20000 x 20000 pixels.
    const auto skins = dir / "program/skins";
    const auto shipped = std::filesystem::read_symlink(skins);
    std::filesystem::remove(skins);
    std::filesystem::create_directory(skins);
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        std::filesystem::create_symlink(entry.path(), skins / entry.path().filename());
    std::filesystem::remove(skins / "skin_config.ini");
    std::string config = ReadText(shipped / "skin_config.ini");
    const auto at = config.find("Normal=");
    ASSERT_NE(at, std::string::npos);
    config.replace(at, config.find('\n', at) - at, "Normal=huge.bmp");
    WriteText(skins / "skin_config.ini", config);
    std::vector<std::uint8_t> header(54, 0);
    const auto put = [&header](std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, 20000);
    put(22, 20000);
    put(26, 1 | (24 << 16));
    WriteBytes(skins / "huge.bmp", header);

    const Ended ended = RunToEnd({});
    EXPECT_EQ(ended.Status, 1) << ended.Error;
    EXPECT_NE(ended.Error.find("No Skin Files!!"), std::string::npos) << ended.Error;
    EXPECT_NE(ended.Error.find("huge.bmp"), std::string::npos) << ended.Error;
}

} // namespace
} // namespace halcyrix::test
