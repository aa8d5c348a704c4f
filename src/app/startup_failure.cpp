/*
 * Turns a failed start into an exit status, a line on the error stream and, where a desktop is
 * available, a message box. RunGuarded runs the start-up steps and converts any escaping exception
 * into a failure that names the step it was in.
 */
#include "app/startup_failure.h"

#include "skin/skin_check.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace halcyrix {

int ReportStartupExit(const StartupExit& exit, std::FILE* err, const FailureBox& box)
{
    if (!exit.Failed())
        return exit.Status;
    std::fprintf(err, "halcyrix-mouse: %s\n", exit.Reason.c_str());
    std::fflush(err);
    // The box shows BoxText when set, otherwise the same reason as the error line.
    if (box)
        box(exit.BoxText.isEmpty() ? QString::fromStdString(exit.Reason) : exit.BoxText);
    return exit.Status;
}

FailureBox DesktopFailureBox()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QString platform = QGuiApplication::platformName();
    // Offscreen and minimal platforms have no screen to show a box on.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    return [](const QString& text) {
        QMessageBox::critical(nullptr, QStringLiteral("HALCYRIX Wireless Gaming Mouse"), text);
    };
}

StartupExit NoSkinFailure(const QString& skinFolder)
{
    const QString file = QStringLiteral("skin_config.ini");
    std::string problem = SkinProblem(skinFolder, file);
    // When SkinProblem reports nothing, the reason names the missing "Page position" control
    // instead.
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
    // step is passed by reference so that run can update it; a thrown error then names the last
    // step reached.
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
