/*
 * Routes signals into the Qt event loop through a pipe. The handler writes one byte, and a
 * notifier on the read end drains the pipe and exits the loop.
 */
#include "platform/quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace halcyrix {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int)
{
    const char byte = 1;
    // The pipe is non-blocking, so a full pipe drops the byte instead of stalling the handler; one
    // byte already waiting is enough.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

void QuitOnSignals(std::initializer_list<int> signalNumbers)
{
    // The pipe and notifier are made once; later calls only install handlers.
    if (g_pipe[0] < 0) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        // Owned by the application object, which outlives every event loop.
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buffer[16];
            while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
            }
            QCoreApplication::exit(0);
        });
    }
    for (const int s : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = WriteSignalByte;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(s, &action, nullptr);
    }
}

} // namespace halcyrix
