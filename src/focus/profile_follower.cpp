/*
 * Follows the window in front. Each report from the source is stored in pending_ and restarts a
 * 500 ms single-shot timer; only when the timer fires does Settled ask the host whether a switch
 * is allowed, reload the profiles, look up the linked profile and ask the host to write it.
 * previous_ holds the profile to return to while a linked one is in use, and switchedTo_ lets
 * Settled notice a profile the user chose in between. Written is called back by the host when the
 * write ends; it tells of failure once per run of failures and emits Switched.
 */
#include "focus/profile_follower.h"

#include "profiles/profile_set.h"
#include "state/app_state.h"
#include "texts/interface_language.h"

#include <algorithm>
#include <array>

namespace halcyrix {

namespace {

// The caption table has no words for these; the follower's own, in English,
// Simplified and Traditional Chinese.
constexpr std::array<const char*, 3> kInUse{"Profile in use: %1", "当前配置文件：%1", "目前設定檔：%1"};
constexpr std::array<const char*, 3> kNotTakenTitle{"HALCYRIX Wireless Gaming Mouse", "HALCYRIX 无线游戏鼠标",
                                                    "HALCYRIX 無線遊戲滑鼠"};
constexpr std::array<const char*, 3> kNotTaken{
    "Profile %1 of the program in front could not be applied. Check that the mouse is switched on.",
    "无法应用前台程序的配置文件 %1。请确认鼠标已开启。",
    "無法套用前景程式的設定檔 %1。請確認滑鼠已開啟。",
};

QString Own(const std::array<const char*, 3>& texts, int language)
{
    // A language index outside 0..2 is clamped, so -1 gives the English text and 5 the last one in
    // the table.
    return QString::fromUtf8(texts[static_cast<std::size_t>(std::clamp(language, 0, 2))]);
}

} // namespace

ProfileFollower::ProfileFollower(AppState& state, const InterfaceLanguage& language, ProfileSwitchHost& host,
                                 QObject* parent)
    : QObject(parent), state_(state), language_(language), host_(host)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    settle_.setTimerType(Qt::PreciseTimer);  // a coarse timer may end up to 5 % early
    connect(&settle_, &QTimer::timeout, this, &ProfileFollower::Settled);
}

ProfileFollower::~ProfileFollower() = default;

void ProfileFollower::SetSource(std::unique_ptr<ActiveWindowSource> source)
{
    source_ = std::move(source);
    if (source_ != nullptr)
        connect(source_.get(), &ActiveWindowSource::ActiveWindowChanged, this, &ProfileFollower::WindowActivated);
    emit SourceChanged(Available());
}

void ProfileFollower::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Turning off drops the waiting switch and the profile to return to, so turning on again
    // starts afresh and never restores an old profile.
    if (!enabled) {
        settle_.stop();
        heldBack_ = false;
        previous_.reset();
        switchedTo_.reset();
    }
}

void ProfileFollower::WindowActivated(const WindowIdentity& window)
{
    if (!enabled_)
        return;
    pending_ = window;
    settle_.start();  // a window that stays in front less long switches nothing
}

void ProfileFollower::LookAgain()
{
    // The timer is restarted only when no switch is already waiting, so a window reported
    // meanwhile keeps its own full settle time.
    if (heldBack_ && enabled_ && !settle_.isActive())
        settle_.start();
}

void ProfileFollower::UserChose()
{
    settle_.stop();
    heldBack_ = false;
    previous_.reset();
    switchedTo_.reset();
}

void ProfileFollower::Settled()
{
    // Each settle asks the host again; a refusal keeps pending_, so LookAgain can retry the same
    // window later.
    heldBack_ = !host_.MaySwitchProfile();
    if (heldBack_)
        return;
    // The user chose a profile since the last switch: that one is in use now.
    if (switchedTo_ && *switchedTo_ != state_.Settings.CurrentProfile) {
        previous_.reset();
        switchedTo_.reset();
    }
    host_.ReloadProfiles();
    const std::optional<int> linked = LinkedProfileOf(pending_, state_.Profiles.Table);
    const int inUse = state_.Settings.CurrentProfile;
    int wanted = inUse;
    // Example: profile 0 is in use and a linked window wants 2, so previous_ becomes 0 and 2 is
    // written. A second linked window wanting 3 keeps previous_ at 0. An unlinked window then
    // takes 0 from previous_ and clears it.
    if (linked) {
        if (!previous_)
            previous_ = inUse;
        wanted = *linked;
    } else if (previous_) {
        wanted = *std::exchange(previous_, std::nullopt);
    }
    // With nothing to return to, there is no automatic switch to watch for.
    if (!previous_)
        switchedTo_.reset();
    // After a failed write, the wanted profile is written again even when it is already the
    // current one.
    if (wanted == inUse && !toldFailure_)
        return;  // the mouse has it already
    // switchedTo_ is kept only while a return is due, so a later Settled can compare it with
    // CurrentProfile.
    if (previous_)
        switchedTo_ = wanted;
    host_.SwitchProfile(wanted, [this, wanted](const ApplyOutcome& outcome) { Written(wanted, outcome); });
}

void ProfileFollower::Written(int profile, const ApplyOutcome& outcome)
{
    // Only an acknowledged device write counts as written; any other result counts as a failure.
    const bool written = outcome.Device == SendResult::Acknowledged;
    if (written) {
        toldFailure_ = false;
    } else if (!std::exchange(toldFailure_, true) && tell_) {
        // Once until a switch succeeds again: a game that keeps coming to the
        // front must not bury the desktop in notices.
        tell_(Own(kNotTakenTitle, Language()), Own(kNotTaken, Language()).arg(profile + 1));
    }
    emit Switched(profile, written);
}

int ProfileFollower::Language() const { return static_cast<int>(language_.Current()); }

QString ProfileInUseText(const AppState& state, int profile, int language)
{
    const QString name =
        QString::fromStdU16String(state.Profiles.Table[static_cast<std::size_t>(profile)].ProfileName.text());
    // Profiles are shown numbered from 1, so index 0 reads "1", or "1 (Name)" when it has a name.
    QString which = QString::number(profile + 1);
    if (!name.isEmpty())
        which += QStringLiteral(" (%1)").arg(name);
    return Own(kInUse, language).arg(which);
}

} // namespace halcyrix
