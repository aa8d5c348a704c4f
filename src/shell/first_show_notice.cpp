#include "shell/first_show_notice.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace halcyrix {

FirstShowNotice::FirstShowNotice(QWidget& window, std::function<void()> show, QObject* parent)
    : QObject(parent), window_(window), show_(std::move(show))
{
    if (show_)
        window_.installEventFilter(this);
}

bool FirstShowNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Show && show_) {
        window_.removeEventFilter(this);
        // After the window has opened: a modal box from inside its show
        // would come before the window itself.
        QTimer::singleShot(0, this, [this] {
            if (const auto show = std::exchange(show_, {}))
                show();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halcyrix
