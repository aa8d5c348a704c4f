/*
 * Turns each way a start can stop into a StartupExit and reports it. ReportStartupExit writes the
 * reason to the error stream and shows it in the box that DesktopFailureBox hands out, when there
 * is one. RunGuarded wraps the whole run so that an escaping exception becomes an
 * UnexpectedFailure naming the step the run last set. NoDesktopSession is meant to be asked before
 * any Qt application exists.
 */
#include "program/startup_failure.h"

#include <algorithm>

#include "skin/skin_check.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace halcyrix {

int ReportStartupExit(const StartupExit& exit, std::FILE* err, const FailureBox& box)
{
    // A start that ended as asked (empty Reason) prints nothing; only its status is returned.
    if (!exit.Failed())
        return exit.Status;
    std::fprintf(err, "halcyrix-mouse: %s\n", exit.Reason.c_str());
    std::fflush(err);
    if (box)
        box(exit.BoxText.isEmpty() ? QString::fromStdString(exit.Reason) : exit.BoxText);
    return exit.Status;
}

FailureBox DesktopFailureBox()
{
    // Without a QApplication, a QCoreApplication or none, there are no widgets to show a
    // QMessageBox with.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("HALCYRIX Wireless Gaming Mouse"), text);
    };
}

std::optional<StartupExit> NoDesktopSession(std::string_view platform, bool x11Display, bool waylandDisplay)
{
    // A list such as "wayland;xcb" is tried in order; "xcb:option" carries
    // options for the plugin.
    bool needsDisplay = true;
    // An empty platform is checked as "wayland;xcb", so either display is enough.
    std::string_view rest = platform.empty() ? std::string_view("wayland;xcb") : platform;
    while (needsDisplay && !rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        // For "xcb:foo;wayland", end is 7 and the entry becomes "xcb"; rest becomes "wayland", and
        // with DISPLAY set needsDisplay turns false and the loop stops.
        const std::string_view entry = rest.substr(0, end).substr(0, rest.substr(0, end).find(':'));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (entry.starts_with("xcb"))
            needsDisplay = !x11Display;
        else if (entry.starts_with("wayland"))
            needsDisplay = !waylandDisplay;
        else if (!entry.empty())
            needsDisplay = false;  // a platform of its own (offscreen, minimal, eglfs)
    }
    if (!needsDisplay)
        return std::nullopt;
    StartupExit exit;
    exit.Status = kExitNoDesktop;
    // A display is set, but the listed platforms want the other one.
    if (x11Display || waylandDisplay)
        exit.Reason = "QT_QPA_PLATFORM=" + std::string(platform) + " asks for a display that is not there (" +
                      (x11Display ? "only DISPLAY is set" : "only WAYLAND_DISPLAY is set") +
                      "); unset QT_QPA_PLATFORM to use the desktop's own.";
    else
        exit.Reason = "no desktop session to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start "
                      "halcyrix-mouse from the desktop, or from a terminal inside the desktop session.";
    return exit;
}

StartupExit NoSkinFailure(const QString& skinFolder)
{
    const QString file = QStringLiteral("skin_config.ini");
    std::string problem = SkinProblem(skinFolder, file);
    // The skin check found nothing wrong with the files, so the missing page-position control is
    // what stopped the frame.
    if (problem.empty())
        problem = "the skin file " + (skinFolder + file).toStdString() + " has no control \"Page position\"";
    return {kExitStartFailed, "no usable skin (\"No Skin Files!!\"): " + problem, QStringLiteral("No Skin Files!!")};
}

StartupExit UnexpectedFailure(const std::string& step, const std::string& what)
{
    return {kExitStartFailed, "an unexpected error stopped the program while " + step + ": " + what, {}};
}

int RunGuarded(const std::function<int(std::string& step)>& run,
               const std::function<int(const StartupExit&)>& report)
{
    // "starting" names the step until run sets its own.
    std::string step = "starting";
    try {
        return run(step);
    } catch (const std::exception& error) {
        return report(UnexpectedFailure(step, error.what()));
    } catch (...) {
        return report(UnexpectedFailure(step, "an error of unknown kind"));
    }
}

} // namespace halcyrix
