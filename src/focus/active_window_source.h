#pragma once

#include "focus/linked_program.h"

#include <QObject>

namespace halcyrix {

// Where the desktop says which window is active. A source waits on the
// desktop's own events: it neither polls nor wakes the program while the
// active window stays the same.
class ActiveWindowSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False where this desktop cannot tell which window is active; the
    // source then never reports.
    virtual bool Available() const = 0;

signals:
    // Another window became active (or the one active changed its identity).
    void ActiveWindowChanged(const halcyrix::WindowIdentity& window);
};

// A source that never reports, for desktops the program cannot follow.
class NoActiveWindowSource final : public ActiveWindowSource {
public:
    using ActiveWindowSource::ActiveWindowSource;
    bool Available() const override { return false; }
};

} // namespace halcyrix
