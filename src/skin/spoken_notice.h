#pragma once

#include <QString>

class QWidget;

namespace halcyrix {

// Has assistive technology say `text` once, without moving the keyboard: a
// notification shown in `window` (screen readers read a notification as it
// appears). Nothing when no one listens or the window is hidden.
void SpeakNotice(QWidget& window, const QString& text);

} // namespace halcyrix
