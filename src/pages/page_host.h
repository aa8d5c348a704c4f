#pragma once

#include "state/notice_urgency.h"

#include <QString>

namespace halcyrix {

// What the program around the window asks of its pages.
class PageHost {
public:
    virtual ~PageHost() = default;
    // The pages show the active profile again, on the button page.
    virtual void ReloadPages() = 0;
    // The pages show the active profile, on the page shown.
    virtual void ShowActiveProfile() = 0;
    // The texts of the current language into every surface.
    virtual void ApplyCaptions() = 0;
    // Hover and press states cleared on every surface.
    virtual void MouseLeave() = 0;
};

// What the pages ask of the program around them: the window's own buttons,
// the language menu and the notices of the battery.
class PageRequests {
public:
    virtual ~PageRequests() = default;
    // OK (then the window closes) and Apply: the shown profile becomes the
    // current one, is saved and written to the mouse.
    virtual void ApplyProfile(bool closeAfterwards) = 0;
    // Hides the window to the tray.
    virtual void CloseMainWindow() = 0;
    virtual void MinimizeMainWindow() = 0;
    // 0 English, 1 Simplified, 2 Traditional Chinese.
    virtual void ChangeLanguage(int language) = 0;
    // A notice that must not go unsaid (the low battery).
    virtual void ShowUrgentNotice(const QString& title, const QString& message, NoticeUrgency urgency) = 0;
    // One waiting for the window no longer holds (the battery was charged).
    virtual void WithdrawHeldNotice() = 0;
};

} // namespace halcyrix
