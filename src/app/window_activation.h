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
// second start's launcher gave, so that the desktop lets the window come
// forward and ends the launch feedback. On Wayland the token goes into
// XDG_ACTIVATION_TOKEN for the moment, where Qt's Wayland plugin takes it
// when it activates a window (Qt 6.4 offers no other way to hand it over).
// On X11 it becomes the window's _NET_STARTUP_ID, which tells the window
// manager the launch the window answers, and a "remove" startup message
// ends the launcher's busy cursor. Elsewhere, or without a token, `activate`
// just runs.
void ActivateWithLaunchToken(QWidget& window, const QByteArray& token, const std::function<void()>& activate);

} // namespace halcyrix
