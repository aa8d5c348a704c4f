#pragma once

#include "focus/linked_program.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>

namespace halcyrix {

// Where the KWin script reports to: a method of an object on the session bus.
struct ScriptTarget {
    QString Service;
    QString Path;
    QString Interface;
    QString Method;
};

// The KWin script that reports each window KWin activates, for Plasma 6
// (workspace.windowActivated) and Plasma 5 (workspace.clientActivated): it
// calls the target with the window's process id, resource class and desktop
// file name (0, "", "" when no window is active).
QString KWinScriptText(const ScriptTarget& target);

// A window as the script reports it.
struct KWinWindow {
    std::int64_t Pid = 0;
    QString ResourceClass;
    QString DesktopFileName;

    bool operator==(const KWinWindow&) const = default;
};

// The arguments of the script's call, as KWin turns script values into D-Bus
// ones: the process id a number of any integer type or a double (a string of
// digits is taken too), the names strings, or bytes where Plasma 5 keeps the
// resource class as a byte array. nullopt for anything else, or a process id
// the kernel could not have given.
std::optional<KWinWindow> KWinWindowOf(const QVariantList& arguments);

// The window's identity for matching: its process's executable and its names.
WindowIdentity IdentityOf(const KWinWindow& window);

} // namespace halcyrix
