#include "skin/spoken_notice.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace halcyrix {

namespace {

// The one notice, said anew for each text: an object that stays, so that a
// screen reader still asking about the last one gets an answer.
class NoticeAccessible : public QAccessibleInterface {
public:
    void Show(QWidget& window, const QString& text)
    {
        window_ = &window;
        text_ = text;
    }

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ != nullptr ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = window_ == nullptr || !window_->isVisible();
        s.readOnly = true;
        return s;
    }
    QRect rect() const override { return window_ != nullptr ? window_->frameGeometry() : QRect(); }

private:
    QPointer<QWidget> window_;
    QString text_;
};

NoticeAccessible& Notice()
{
    static auto* const notice = [] {
        auto* made = new NoticeAccessible;
        QAccessible::registerAccessibleInterface(made);  // owned by Qt's cache from here
        return made;
    }();
    return *notice;
}

} // namespace

void SpeakNotice(QWidget& window, const QString& text)
{
    // Asked last: the first question sets up the bridge to the session bus.
    if (text.isEmpty() || !window.isVisible() || !QAccessible::isActive())
        return;
    NoticeAccessible& notice = Notice();
    notice.Show(*window.window(), text);
    QAccessibleEvent shown(&notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace halcyrix
