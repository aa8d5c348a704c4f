/*
 * Runs the program, its command-line companion and virtual mice as child processes inside the
 * fixture's TempDir. The constructor lays out a program folder and builds an environment that
 * points the XDG runtime, config and virtual-device folders there, and every start passes that
 * environment on. Mice and extra processes are held by unique_ptr, so references handed out stay
 * valid as the vectors grow. WaitFor polls a condition while TakeOutput drains the pipes, and the
 * destructor kills whatever still runs.
 */
#include "support/process_session.h"

#include <QElapsedTimer>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix::test {

namespace {

// Kills a process that is still running and waits up to two seconds for it, so it has ended before
// its QProcess goes away.
void End(QProcess& p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
    }
}

std::vector<std::string> Strings(const QStringList& list)
{
    std::vector<std::string> strings;
    for (const QString& s : list)
        strings.push_back(s.toStdString());
    return strings;
}

} // namespace

// Output is read once before the loop, so text already printed returns true at once. The loop
// stops on the text, on `ms`, or when the process stops running, and the last check covers output
// read in the final round.
bool VirtualMouseProcess::Says(const char* text, int ms)
{
    QElapsedTimer clock;
    clock.start();
    said += process.readAllStandardOutput();
    while (!said.contains(text) && clock.elapsed() < ms && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        said += process.readAllStandardOutput();
    }
    return said.contains(text);
}

void VirtualMouseProcess::Tell(const char* commands)
{
    process.write(commands);
    // ASSERT_TRUE returns from Tell only; the failure is recorded and the caller goes on.
    ASSERT_TRUE(process.waitForBytesWritten(5000)) << commands;
}

ProcessSession::ProcessSession()
{
    const std::filesystem::path built = std::filesystem::path(PROGRAM_PATH).parent_path();
    std::filesystem::create_directories(dir / "program");
    // The executables and config-set.ini are copied so files written beside them stay in the
    // session's folder; the skins are only linked.
    std::filesystem::copy_file(PROGRAM_PATH, dir / "program/halcyrix-mouse");
    std::filesystem::copy_file(MOUSECTL_PATH, dir / "program/halcyrix-mousectl");
    std::filesystem::copy_file(built / "config-set.ini", dir / "program/config-set.ini");
    std::filesystem::create_directory_symlink(built / "skins", dir / "program/skins");
    // Both folders are made owner-only (0700), as the XDG rules ask of a runtime folder.
    for (const char* folder : {"runtime", "devices"}) {
        std::filesystem::create_directories(dir / folder);
        ::chmod((dir / folder).c_str(), 0700);
    }
    env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the GUI program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("HALCYRIX_VIRTUAL_DEVICE_DIR", Path("devices"));
}

ProcessSession::~ProcessSession()
{
    // The program ends first, then the mice, then the other processes, newest first.
    End(program);
    for (auto& mouse : mice_)
        End(mouse->process);
    for (auto p = others_.rbegin(); p != others_.rend(); ++p)
        End(**p);
}

void ProcessSession::PlugMouse(const QStringList& options, const char* commands)
{
    mice_.push_back(std::make_unique<VirtualMouseProcess>());
    VirtualMouseProcess& mouse = *mice_.back();
    mouse.process.setProcessEnvironment(env);
    // Every mouse of the session appends to the same commands.log.
    mouse.process.start(VIRTUAL_MOUSE_PATH, QStringList{"--log", Path("commands.log")} + options);
    ASSERT_TRUE(mouse.process.waitForStarted(5000));
    // Commands are typed before waiting for "plugged in"; an empty string skips the write.
    if (*commands != '\0')
        mouse.Tell(commands);
    // It says where it is plugged in once it listens.
    ASSERT_TRUE(mouse.Says("plugged in")) << mouse.said.toStdString()
                                          << mouse.process.readAllStandardError().toStdString();
}

void ProcessSession::StartProgram(const QStringList& arguments)
{
    program.setProcessEnvironment(env);
    // programSetUp is captured as it is at this call, so changing it later does not affect this
    // start; the lambda runs in the child before the program is executed.
    program.setChildProcessModifier([setUp = programSetUp] {
        ::setpgid(0, 0);
        if (setUp != nullptr)
            setUp();
    });
    program.start(ProgramFile(), arguments);
    ASSERT_TRUE(program.waitForStarted(5000));
}

bool ProcessSession::ProgramListens(int ms)
{
    // Only the socket file's existence is checked; nothing connects to it.
    return WaitFor([&] { return std::filesystem::exists(dir / "runtime/halcyrix-mouse/instance.sock"); }, ms);
}

QProcess& ProcessSession::NewProcess()
{
    // Held by unique_ptr so the returned reference survives later growth of others_.
    others_.push_back(std::make_unique<QProcess>());
    return *others_.back();
}

void ProcessSession::StartMousectl(QProcess& p, const QStringList& arguments) const
{
    p.setProcessEnvironment(env);
    p.start(Path("program/halcyrix-mousectl"), arguments);
    ASSERT_TRUE(p.waitForStarted(5000));
}

ProgramResult ProcessSession::Run(const QString& command, const QStringList& arguments, int ms) const
{
    // env is passed as the whole environment, so the child sees exactly the session's variables.
    return RunProgram(command.toStdString(), Strings(arguments),
                      {.environment = Strings(env.toStringList()), .timeoutMs = ms});
}

ProgramResult ProcessSession::Mousectl(const QStringList& arguments, int ms) const
{
    return Run(Path("program/halcyrix-mousectl"), arguments, ms);
}

bool ProcessSession::WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns at once. Otherwise the output is drained and the
    // condition rechecked every 20 ms, and the result is false once more than `ms` has passed with
    // it still false.
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
        TakeOutput();
    }
    return true;
}

void ProcessSession::TakeOutput()
{
    // A process whose pipe is full waits until it is read.
    const auto take = [](QProcess& p) {
        // waitForReadyRead(0) moves what is in the pipe into the QProcess buffer without blocking.
        // Only the mice's output is then moved into `said`; the rest stays buffered.
        if (p.state() == QProcess::Running)
            p.waitForReadyRead(0);
    };
    take(program);
    for (auto& mouse : mice_) {
        take(mouse->process);
        mouse->said += mouse->process.readAllStandardOutput();
    }
    for (auto& p : others_)
        take(*p);
}

} // namespace halcyrix::test
