#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace halcyrix {

// Runs `show` once, just after `window` first opens: a message about the
// start is told where the user looks, not while the program waits unseen
// in the tray.
class FirstShowNotice : public QObject {
    Q_OBJECT

public:
    FirstShowNotice(QWidget& window, std::function<void()> show, QObject* parent = nullptr);

    bool Pending() const { return static_cast<bool>(show_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<void()> show_;
};

} // namespace halcyrix
