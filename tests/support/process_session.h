#pragma once

// The program, the command-line companion and virtual mice as processes of
// their own, as a user's session runs them, in a private folder: a program
// folder with copies of the built programs (so the files they write stay
// here), private runtime and virtual-device folders, and an environment
// that points them all there. Every process started through it ends with
// the test.

#include "support/run_program.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace halcyrix::test {

// A virtual mouse process; what it has printed is kept.
class VirtualMouseProcess {
public:
    // Whether it has printed `text`, waiting up to `ms` for it.
    bool Says(const char* text, int ms = 10000);
    // Types commands at it ("unplug\n").
    void Tell(const char* commands);

    QProcess process;
    QByteArray said;
};

class ProcessSession : public testing::Test {
protected:
    ProcessSession();
    ~ProcessSession() override;

    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    QString ProgramFile() const { return Path("program/halcyrix-mouse"); }

    // Plugs in a virtual mouse that logs what it receives to commands.log,
    // with more of its options and told `commands` first; waits until it
    // says it is plugged in. Mouse() is the mouse plugged in last.
    void PlugMouse(const QStringList& options = {}, const char* commands = "");
    VirtualMouseProcess& Mouse() { return *mice_.back(); }

    // Starts the program from the program folder and leaves it running, in
    // a process group of its own, as a desktop starts it: a stopped program
    // in the test's group could be sent SIGHUP and SIGCONT by the kernel when
    // another process of that group ends. programSetUp runs in its process
    // before the program does.
    void StartProgram(const QStringList& arguments = {});
    // Whether the program listens for later starts within `ms`.
    bool ProgramListens(int ms = 10000);

    // A process that ends with the session, after the program and the mice.
    QProcess& NewProcess();

    // The program folder's halcyrix-mousectl, started and left running.
    void StartMousectl(QProcess& p, const QStringList& arguments) const;

    // Runs a program to its end in the session's environment.
    ProgramResult Run(const QString& program, const QStringList& arguments, int ms = 45000) const;
    // The program folder's halcyrix-mousectl, run to its end.
    ProgramResult Mousectl(const QStringList& arguments, int ms = 45000) const;

    // Whether `condition` holds within `ms`, checked every 20 ms while the
    // session's processes' output is taken in.
    bool WaitFor(const std::function<bool()>& condition, int ms = 20000);

    TempDir dir;
    QProcessEnvironment env;
    QProcess program;
    void (*programSetUp)() = nullptr;

private:
    void TakeOutput();

    std::vector<std::unique_ptr<VirtualMouseProcess>> mice_;
    std::vector<std::unique_ptr<QProcess>> others_;
};

} // namespace halcyrix::test
