#include "app/main_window.h"

#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"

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
    setEnabled(enable);
    if (enable)
        unsetCursor();
    else
        setCursor(Qt::BusyCursor);
    emit InterfaceLocked(enable);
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
