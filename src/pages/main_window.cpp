#include "pages/main_window.h"

#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace halcyrix {

MainWindow::MainWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Window)
{
    setWindowTitle(QStringLiteral("HALCYRIX Wireless Gaming Mouse"));
    setObjectName(QStringLiteral("TForm1"));
    // A mask limits only input on Wayland: the cut-away pixels must also be
    // transparent for the shape to be seen.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        setAttribute(Qt::WA_TranslucentBackground);
    frameView_ = new SkinImageView(this);  // owned by the window
    frameView_->move(0, 0);
    frameView_->installEventFilter(this);
    for (SkinImageView*& view : pageViews_)
        view = new SkinImageView(this);
}

void MainWindow::CentreOnScreen()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::LockInterface(bool enable)
{
    const bool lock = !enable;
    if (lock != locked_) {
        locked_ = lock;
        SetInputLocked(*this, lock);
        // The whole program's input passes here first; the window is not
        // disabled, which would take its focus.
        if (lock)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
    if (enable)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
    emit InterfaceLocked(enable);
}

bool MainWindow::Refused(QObject* watched, QEvent* event) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!locked_ || widget == nullptr || widget->window() != this)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        QApplication::beep();
        return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

bool MainWindow::focusNextPrevChild(bool next) { return MoveKeyboardFocus(*this, next); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (exiting_) {
        event->accept();
        return;
    }
    event->ignore();
    if (hasTray_ && !hasTray_()) {
        if (isVisible()) {
            showMinimized();
            emit MinimisedForWantOfTray();
        }
        return;
    }
    hide();
    emit HiddenToTray();
}

void MainWindow::setVisible(bool visible)
{
    // Before Qt creates the native window: its size and whether it is
    // translucent are settled by then.
    if (visible && !isVisible())
        emit AboutToOpen();
    QWidget::setVisible(visible);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (Refused(watched, event))
        return true;
    if (watched == frameView_ && event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // Queued: the whole window is painted and handed over first.
        QTimer::singleShot(0, this, &MainWindow::Painted);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit Opening();
}

} // namespace halcyrix
