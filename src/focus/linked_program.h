#pragma once

#include "profiles/profile_record.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace halcyrix {

// What the desktop tells about the active window.
struct WindowIdentity {
    // The path of the window's process executable (/proc/PID/exe); empty
    // where the desktop gives no process.
    QString ExePath;
    // The window's class and instance (WM_CLASS) or its application id.
    QStringList Names;

    bool operator==(const WindowIdentity&) const = default;
};

// The executable of process `pid` with its links resolved; empty when it
// cannot be read (another user's process, one that has ended).
QString ProcessExecutable(std::int64_t pid);

// A path with its symbolic links resolved; the path itself when it does not exist.
QString CanonicalFilePath(const QString& path);

// Whether an executable only runs other programs (Wine's loader and server):
// its path says nothing about the program whose window it shows.
bool IsProgramLoader(const QString& exePath);

// The index of the profile whose linked program owns the window, the lowest
// when several link it; nullopt when none does. A profile links a window when
// the window's executable is its LinkedExePath (both with links resolved) or,
// where the process is unknown or a loader, when the file name of its
// LinkedExePath, without folder and case-insensitively, with or without
// ".exe", is one of the window's names. Only an absolute LinkedExePath
// (starting with "/") links a program, or a Windows one (C:\..., \\...),
// which matches by name alone; an empty or relative one links nothing.
using PathResolver = std::function<QString(const QString&)>;
std::optional<int> LinkedProfileOf(const WindowIdentity& window, const ProfileTable& profiles,
                                   const PathResolver& resolve = CanonicalFilePath);

} // namespace halcyrix
