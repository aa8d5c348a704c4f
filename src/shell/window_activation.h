#pragma once

#include <QByteArray>

#include <functional>

class QWidget;

namespace halcyrix {

// The token the launcher gave this start for activating its window:
// XDG_ACTIVATION_TOKEN (Wayland), else DESKTOP_STARTUP_ID (X11 startup
// notification); empty when it gave none. Read before the QApplication is
// made, as Qt's X11 plugin takes DESKTOP_STARTUP_ID out of the environment.
QByteArray LaunchActivationToken();

// Runs `activate`, which shows and activates `window`, with the token that a
// second start's launcher or a tray gave, so that the desktop lets the
// window come forward and ends the launch feedback. On Wayland the window
// then asks the compositor itself (xdg-activation), with the token or,
// without one, with a token it asks for: Qt 6.4 asks only while one of its
// windows has the keyboard, so a window behind another would stay there.
// On X11 the token becomes the window's _NET_STARTUP_ID, which tells the
// window manager the launch the window answers, and a "remove" startup
// message ends the launcher's busy cursor; without a token `activate` just
// runs.
void ActivateWithLaunchToken(QWidget& window, const QByteArray& token, const std::function<void()>& activate);

// Takes the launcher's token out of the environment, once the QApplication
// is made (Qt's X11 plugin has read DESKTOP_STARTUP_ID for the first
// window's _NET_STARTUP_ID by then): programs started later, as the browser
// for the web link, must not answer this launch, and Qt's Wayland plugin
// would spend it on whichever window it activates first.
void TakeLaunchActivationToken();

// Ends the launch feedback of this start (`token`, from
// LaunchActivationToken) once the start has settled. On Wayland a shown
// window is activated with the token, and GNOME's compositor is told that
// the launch is answered (gtk_shell1), with a window or without; others
// offer no such word and drop a launch that opens no window after their
// time. On X11 a "remove" startup message goes out: the one way when no
// window opened, and whole where Qt's own cut an identifier with spaces
// (GNOME Shell's) short.
void EndLaunchFeedback(QWidget& window, const QByteArray& token);

} // namespace halcyrix
