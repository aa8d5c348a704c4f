#pragma once

#include "focus/active_window_source.h"
#include "state/apply_profile.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace halcyrix {

struct AppState;
class InterfaceLanguage;

// What the follower asks of the program around it.
class ProfileSwitchHost {
public:
    virtual ~ProfileSwitchHost() = default;
    // False while the user is at work in the program (the main window or a
    // dialog is open), the receiver is unplugged or a write is under way.
    virtual bool MaySwitchProfile() const = 0;
    // The profiles as their files hold them, as reopening the window reloads them.
    virtual void ReloadProfiles() = 0;
    // Applies `profile` as OK does: written to the mouse, the current one.
    virtual void SwitchProfile(int profile, std::function<void(const ApplyOutcome&)> done) = 0;
};

// Applies the profile that links the program in front once its window has
// stayed active for 500 ms, and returns to the profile that was in use
// before when a window of a program no profile links comes to the front.
class ProfileFollower : public QObject {
    Q_OBJECT

public:
    static constexpr int kSettleMs = 500;
    using Tell = std::function<void(const QString& title, const QString& text)>;

    ProfileFollower(AppState& state, const InterfaceLanguage& language, ProfileSwitchHost& host,
                    QObject* parent = nullptr);
    ~ProfileFollower() override;

    // Takes the desktop's source; the follower listens to it from now on.
    void SetSource(std::unique_ptr<ActiveWindowSource> source);
    bool Available() const { return source_ != nullptr && source_->Available(); }
    // How a write that failed is told (a desktop notification, never a modal box).
    void SetTell(Tell tell) { tell_ = std::move(tell); }

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // The window the desktop reported: a switch follows once it has stayed
    // active for kSettleMs.
    void WindowActivated(const WindowIdentity& window);
    // What held a switch back may have ended (a write ended, the receiver
    // arrived, the window or a dialog closed): a switch held back then is
    // looked at again, once the window in front has stayed there kSettleMs
    // (the desktop may be about to report another).
    void LookAgain();
    // The user chose the profile in use (Apply, OK, halcyrix-mousectl use):
    // it stays until another window comes to the front, and it is the one to
    // return to.
    void UserChose();

signals:
    // A switch has ended; `profile` is the one written (or tried).
    void Switched(int profile, bool written);
    // A source was taken; whether it can tell which window is active.
    void SourceChanged(bool available);

private:
    void Settled();
    void Written(int profile, const ApplyOutcome& outcome);
    int Language() const;

    AppState& state_;
    const InterfaceLanguage& language_;
    ProfileSwitchHost& host_;
    std::unique_ptr<ActiveWindowSource> source_;
    QTimer settle_;
    WindowIdentity pending_;
    bool enabled_ = true;
    // The window in front settled while switching was not allowed.
    bool heldBack_ = false;
    // The profile in use before the first switch, while a linked profile is.
    std::optional<int> previous_;
    std::optional<int> switchedTo_;
    bool toldFailure_ = false;
    Tell tell_;
};

// The tray's hint for the profile in use, in the interface language.
QString ProfileInUseText(const AppState& state, int profile, int language);

} // namespace halcyrix
