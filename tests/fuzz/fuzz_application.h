#pragma once

#include <QGuiApplication>

namespace halcyrix::test {

// The targets need an application object: timers for the device link, fonts
// for the skin. One offscreen application serves them all, made on first use.
inline void EnsureFuzzApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process: destroyed at exit it would outlive
    // the thread data Qt tears down first.
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace halcyrix::test
