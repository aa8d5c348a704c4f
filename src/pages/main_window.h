#pragma once

#include "state/apply_profile.h"

#include <QWidget>

#include <array>
#include <functional>

namespace halcyrix {

class SkinImageView;

// The main window: borderless and shaped by the frame's mask, it shows the
// frame's image and, inside it, the four pages' images stacked on one
// another. Closing it hides it to the tray (minimises it without one); only an exit ends the program.
class MainWindow : public QWidget, public InterfaceLock {
    Q_OBJECT

public:
    static constexpr int kPageCount = 4;

    MainWindow();

    SkinImageView& FrameView() { return *frameView_; }
    SkinImageView& PageView(int page) { return *pageViews_.at(static_cast<std::size_t>(page)); }

    // Places the window in the middle of its screen.
    void CentreOnScreen();

    // From now on closing ends the program.
    void SetExiting() { exiting_ = true; }
    bool Exiting() const { return exiting_; }
    // Asked on closing: with a tray the window hides to it, without one it
    // is minimised, so that the user can still find it.
    void SetTrayCheck(std::function<bool()> hasTray) { hasTray_ = std::move(hasTray); }

    // Takes no clicks or keys (a key is refused with a beep) and shows a
    // busy cursor while a profile is written; the keyboard's place and the
    // focus stay, so that a screen reader stays where the user was.
    void LockInterface(bool enable) override;
    bool InterfaceLockedNow() const { return locked_; }

    void setVisible(bool visible) override;

signals:
    void InterfaceLocked(bool enable);
    // The window was closed to the tray.
    void HiddenToTray();
    // The window was closed on a desktop without a tray, and so only minimised.
    void MinimisedForWantOfTray();
    // The window is about to be shown, before its native window exists.
    void AboutToOpen();
    // The window is about to be on screen, before it is first painted.
    void Opening();
    // The window's picture has been painted for the first time (once, after
    // that painting is done).
    void Painted();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab goes through the skinned controls in reading order.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // An input event of the window that a lock refuses.
    bool Refused(QObject* watched, QEvent* event) const;

private:
    SkinImageView* frameView_;  // children of the window
    bool locked_ = false;
    std::array<SkinImageView*, kPageCount> pageViews_{};
    std::function<bool()> hasTray_;
    bool exiting_ = false;
    bool painted_ = false;
};

} // namespace halcyrix
