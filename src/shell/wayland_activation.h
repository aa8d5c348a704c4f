#pragma once

#include <QByteArray>

class QWidget;

namespace halcyrix {

// Asks the Wayland compositor to bring `window` forward through
// xdg-activation-v1, on the connection of Qt's Wayland plugin: with `token`
// where a launcher or a tray gave one, else with a token asked for the
// window now, which the compositor honours as it sees fit (sway marks the
// window urgent or focuses it, GNOME says it "is ready"). The request goes
// once the window is on the screen, and is dropped after a few seconds
// without. Does nothing off Wayland or where the compositor offers no
// xdg-activation. A later request replaces one still under way.
void RequestWaylandActivation(QWidget& window, const QByteArray& token);

// Tells GNOME's compositor (gtk_shell1, as GTK does) that the launch
// `startupId` has been answered, so that its feedback ends whether a window
// opened or not. Does nothing where the compositor does not offer it.
void EndWaylandLaunchFeedback(QWidget& window, const QByteArray& startupId);

} // namespace halcyrix
