#include "shell/shell.h"

#include "device/battery_indicator.h"
#include "device/device_link.h"
#include "pages/main_window.h"
#include "profiles/profile_storage.h"
#include "shell/first_show_notice.h"
#include "shell/tray_icon.h"
#include "shell/window_activation.h"
#include "skin/spoken_notice.h"
#include "state/app_state.h"
#include "state/confirmed_apply.h"
#include "texts/accessible_texts.h"
#include "texts/interface_language.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace halcyrix {

namespace {

// Long enough for the first look for the receiver and for a tray that
// starts with the session; a start to the tray is the autostart's, where
// the panel may come up well after the program.
constexpr int kUnseenStartCheckMs = 3000;
constexpr int kUnseenHiddenStartCheckMs = 30000;
const QString kNoticeTitle = QStringLiteral("HALCYRIX Wireless Gaming Mouse");
// The tray waits no longer for a window that is not painted: one hidden
// again at once, or a display that does not expose it.
constexpr int kFirstPictureDeadlineMs = 1000;

} // namespace

AppShell::AppShell(AppState& state, DeviceLink& device, MainWindow& window, TrayIcon& tray, InterfaceLanguage& language,
             DesktopMouseSettings& desktop, StartMode mode, QObject* parent)
    : QObject(parent), state_(state), device_(device), window_(window), tray_(tray), language_(language),
      desktop_(desktop),
      notifier_(NotificationIcon(QString::fromStdString(state.Folders.ExeFolder.string())),
                [this](const QString& title, const QString& message) {
                    // Nobody may see it otherwise: the terminal or the session's log keeps it.
                    if (!tray_.ShowNotification(title, message))
                        std::fprintf(stderr, "halcyrix-mouse: %s: %s\n", qPrintable(title), qPrintable(message));
                }),
      showOnArrival_(mode != StartMode::Hide), hideStart_(mode == StartMode::Hide)
{
    connect(&device_.Link(), &ReceiverLink::Attached, this, &AppShell::Attached);
    connect(&device_.Link(), &ReceiverLink::Detached, this, &AppShell::Detached);
    // A receiver another program holds: the hint says so until it is taken.
    connect(&device_.Link(), &ReceiverLink::OpenProblemChanged, this, [this] {
        if (settled_)
            ShowConnectionState();
    });
    // A tray may hand over a token with the click; without one the window
    // asks the compositor for one.
    connect(&tray_, &TrayIcon::ConfigRequested, this, &AppShell::BringMainWindowForward);
    connect(&tray_, &TrayIcon::AvailableChanged, this, &AppShell::TrayAvailabilityChanged);
    connect(&tray_, &TrayIcon::ExitRequested, this, &AppShell::Exit);
    connect(&window_, &MainWindow::InterfaceLocked, &tray_, &TrayIcon::SetEnabled);
    connect(&window_, &MainWindow::MinimisedForWantOfTray, this, &AppShell::ClosedToTaskbar);
    connect(&device_.Battery(), &BatteryIndicator::Changed, this, &AppShell::ShowBattery);
    window_.SetTrayCheck([this] { return tray_.Available(); });
    // Every window that hides (the main window, a dialog, a menu) may end
    // what held a switch back.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop activates the window it restores. Its state change alone
    // is no sign (on Wayland Qt drops the minimised state at the compositor's
    // next configure), and an activation asked for before the close may
    // arrive after it, while still minimised. A minimised window gets hide
    // events of its own too: only a real hide ends the state.
    if (watched == &window_ && closedToTaskbar_) {
        if (event->type() == QEvent::Hide && window_.isHidden())
            closedToTaskbar_ = false;
        else if (event->type() == QEvent::WindowActivate && !window_.isMinimized())
            ReopenedFromTaskbar();
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        TellSwitchMayBeAllowed();
    return false;
}

void AppShell::ClosedToTaskbar()
{
    closedToTaskbar_ = true;
    TellSwitchMayBeAllowed();
    TellNoTrayOnce();
}

void AppShell::ReopenedFromTaskbar()
{
    // As a hidden window opens: edits not applied were dropped by closing.
    closedToTaskbar_ = false;
    ReloadProfiles();
}

void AppShell::TellSwitchMayBeAllowed()
{
    if (std::exchange(tellingMayBeAllowed_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        tellingMayBeAllowed_ = false;
        emit SwitchMayBeAllowed();
    });
}

void AppShell::ShowBattery()
{
    const AppSettings& s = state_.Settings;
    tray_.ShowBattery(BatteryPercent(device_.Battery().BatteryValue(), s.BatteryLowRaw, s.BatteryHighRaw));
}

void AppShell::Start()
{
    if (pages_ != nullptr)
        pages_->ApplyCaptions();
    device_.Start();
    if (!window_.isVisible()) {
        Settle();
        return;
    }
    // The user asked for the window: its first picture does not wait for
    // the tray, which asks the desktop over the bus and reads its icons.
    connect(&window_, &MainWindow::Painted, this, &AppShell::Settle, Qt::SingleShotConnection);
    QTimer::singleShot(kFirstPictureDeadlineMs, this, &AppShell::Settle);
}

void AppShell::Settle()
{
    if (std::exchange(settled_, true))
        return;
    ShowConnectionState();
    tray_.Show();
    if (!tray_.Available())
        QTimer::singleShot(hideStart_ ? kUnseenHiddenStartCheckMs : kUnseenStartCheckMs, this,
                           &AppShell::TellUnseenStart);
    emit Settled();
}

void AppShell::TellUnseenStart()
{
    if (tray_.Available() || window_.isVisible() || toldNoTray_)
        return;
    // Three languages, as the caption tables; these texts are not among them.
    static const char* const kText[] = {
        "HALCYRIX Wireless Gaming Mouse is running, but this desktop shows no tray icon and the receiver is not "
        "plugged in. The window opens when the receiver is plugged in, or when halcyrix-mouse is started again.",
        "HALCYRIX Wireless Gaming Mouse 正在运行，但此桌面没有托盘图标，且未插入接收器。插入接收器或再次启动 "
        "halcyrix-mouse 时将打开窗口。",
        "HALCYRIX Wireless Gaming Mouse 正在執行，但此桌面沒有系統匣圖示，且未插入接收器。插入接收器或再次啟動 "
        "halcyrix-mouse 時將開啟視窗。",
    };
    static const char* const kTextHidden[] = {
        "HALCYRIX Wireless Gaming Mouse is running, but this desktop shows no tray icon. Start halcyrix-mouse again "
        "to open the window.",
        "HALCYRIX Wireless Gaming Mouse 正在运行，但此桌面没有托盘图标。再次启动 halcyrix-mouse 即可打开窗口。",
        "HALCYRIX Wireless Gaming Mouse 正在執行，但此桌面沒有系統匣圖示。再次啟動 halcyrix-mouse 即可開啟視窗。",
    };
    const bool present = device_.Link().ReceiverPresent();
    const int i = static_cast<int>(language_.Current());
    const auto& texts = present ? kTextHidden : kText;
    std::fprintf(stderr, "halcyrix-mouse: %s\n", texts[0]);
    toldNoTray_ = true;
    Notify(QString::fromUtf8(texts[i >= 0 && i <= 2 ? i : 0]));
}

void AppShell::Notify(const QString& message)
{
    notifier_.Notify(kNoticeTitle, message, NoticeUrgency::Normal, [this](uint id) {
        noTrayNotice_ = id;
        // A tray that came while the service was answering.
        if (tray_.Available())
            TrayAvailabilityChanged(true);
    });
}

void AppShell::TrayAvailabilityChanged(bool available)
{
    // The notice would say something no longer true, right beside the icon.
    if (available && noTrayNotice_)
        notifier_.Withdraw(*std::exchange(noTrayNotice_, std::nullopt));
}

void AppShell::ShowConnectionState()
{
    const bool present = device_.Link().ReceiverPresent();
    tray_.ShowConnectionState(present, QString::fromStdString(device_.Link().OpenProblem()));
    if (!present)
        window_.hide();
}

std::vector<ProfileFileOutcome> AppShell::LoadProfileFiles()
{
    return LoadProfiles(state_.Profiles, state_.Folders.ProfileFolder(), -1, state_.Settings.CurrentProfile,
                        ReadCurrentDpi(state_.Folders));
}

void AppShell::ReloadProfiles()
{
    LoadProfileFiles();
    if (pages_ != nullptr)
        pages_->ReloadPages();
}

void AppShell::ShowMainWindow(bool show, bool reload)
{
    if (pages_ != nullptr)
        pages_->MouseLeave();
    if (!device_.Link().ReceiverPresent())
        return;
    const bool closedToTaskbar = show && std::exchange(closedToTaskbar_, false);
    if (reload || window_.isHidden() || closedToTaskbar) {
        ReloadProfiles();
        window_.setVisible(show);
    }
    if (show) {
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    if (pages_ != nullptr)
        pages_->MouseLeave();
}

void AppShell::BringMainWindowForward(const QByteArray& activationToken)
{
    ActivateWithLaunchToken(window_, activationToken, [this] { ShowMainWindow(true, false); });
}

void AppShell::Attached()
{
    ShowConnectionState();
    ShowMainWindow(showOnArrival_, true);
    showOnArrival_ = false;
    TellSwitchMayBeAllowed();
}

void AppShell::Detached()
{
    ShowConnectionState();
    CloseMainWindow();
}

void AppShell::CloseMainWindow() { window_.close(); }

void AppShell::MinimizeMainWindow() { window_.showMinimized(); }

void AppShell::Exit()
{
    tray_.Withdraw();
    window_.SetExiting();
    window_.close();
    device_.Stop();
    QCoreApplication::quit();
}

void AppShell::TellNoTrayOnce()
{
    if (tray_.Available() || std::exchange(toldNoTray_, true))
        return;
    // Three languages, as the caption tables; these texts are not among them.
    static const char* const kText[] = {
        "HALCYRIX Wireless Gaming Mouse is still running: this desktop shows no tray icon, so its window was "
        "minimised. Start halcyrix-mouse again to bring it back, or run \"halcyrix-mouse Destroy\" to end it.",
        "HALCYRIX Wireless Gaming Mouse 仍在运行：此桌面没有托盘图标，因此窗口已最小化。再次启动 halcyrix-mouse "
        "即可恢复窗口，运行“halcyrix-mouse Destroy”可将其结束。",
        "HALCYRIX Wireless Gaming Mouse 仍在執行：此桌面沒有系統匣圖示，因此視窗已最小化。再次啟動 halcyrix-mouse "
        "即可恢復視窗，執行「halcyrix-mouse Destroy」可將其結束。",
    };
    const int i = static_cast<int>(language_.Current());
    std::fprintf(stderr, "halcyrix-mouse: %s\n", kText[0]);
    Notify(QString::fromUtf8(kText[i >= 0 && i <= 2 ? i : 0]));
}

void AppShell::ShowNotification(const QString& title, const QString& message)
{
    notifier_.Notify(title, message);
}

void AppShell::ShowUrgentNotice(const QString& title, const QString& message, NoticeUrgency urgency)
{
    notifier_.Notify(title, message, urgency, [this](const QString& shownTitle, const QString& shownMessage) {
        std::fprintf(stderr, "halcyrix-mouse: %s: %s\n", qPrintable(shownTitle), qPrintable(shownMessage));
        tray_.ShowNotification(shownTitle, shownMessage);
        HoldForWindow(shownTitle, shownMessage);
    });
}

void AppShell::HoldForWindow(const QString& title, const QString& message)
{
    // A newer notice replaces one still waiting: the window says the latest.
    // Later, not at once: this may run while the old one's message is open.
    WithdrawHeldNotice();
    if (window_.isVisible())
        return;
    heldNotice_ = new FirstShowNotice(
        window_,
        [this, text = title + QLatin1Char('\n') + message] {
            if (warn_)
                warn_(text);
        },
        this);
}

void AppShell::WithdrawHeldNotice()
{
    if (heldNotice_)
        heldNotice_->deleteLater();
    heldNotice_ = nullptr;
}

bool AppShell::NoticeHeldForWindow() const { return heldNotice_ && heldNotice_->Pending(); }

void AppShell::ApplyProfile(bool closeAfterwards)
{
    if (applying_)
        return;
    applying_ = true;
    emit ProfileChosen();
    halcyrix::ApplyProfile(state_, device_.Writer(), window_, desktop_,
                           [this, closeAfterwards](const ApplyOutcome& outcome) {
                               applying_ = false;
                               TellSwitchMayBeAllowed();
                               const QString failure =
                                   ApplyFailureText(outcome, static_cast<int>(language_.Current()));
                               // A write ended by quitting is no failure to show, and a box
                               // would hold up the exit: what went wrong goes to stderr.
                               if (outcome.Device == SendResult::Quitting) {
                                   if (!failure.isEmpty())
                                       std::fprintf(stderr, "halcyrix-mouse: %s\n",
                                                    qPrintable(ApplyFailureText(outcome, 0)));
                               } else if (!failure.isEmpty() && warn_) {
                                   warn_(failure);
                               } else if (failure.isEmpty() && !closeAfterwards) {
                                   // The window shows no sign of it: a screen reader says it.
                                   SpeakNotice(window_, AccessibleTextIn(language_.Current(),
                                                                         AccessibleText::ProfileWritten));
                               }
                               if (closeAfterwards)
                                   CloseMainWindow();
                           });
    tray_.RefreshToolTip();  // the settings name the profile in use already
}

bool AppShell::DialogOpen() const
{
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return true;
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
        return widget->isVisible() && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Sheet);
    });
}

bool AppShell::MaySwitchProfile() const
{
    return !applying_ && !state_.Profiles.ProfileBusy && device_.Link().ReceiverPresent()
        && (!window_.isVisible() || closedToTaskbar_) && !DialogOpen();
}

void AppShell::SwitchProfile(int profile, std::function<void(const ApplyOutcome&)> done)
{
    applying_ = true;
    state_.Profiles.ActiveProfile = profile;
    halcyrix::ApplyProfile(state_, device_.Writer(), window_, desktop_,
                           [this, done = std::move(done)](const ApplyOutcome& outcome) {
                               applying_ = false;
                               TellSwitchMayBeAllowed();
                               if (done)
                                   done(outcome);
                           });
    tray_.RefreshToolTip();
}

void AppShell::UseProfile(int profile, std::function<void(const UseAnswer&)> done)
{
    if (!device_.Link().ReceiverPresent())
        return done({UseOutcome::NoReceiver});
    // A dialog works on the shown profile, and a write under way would be
    // cut short: the script is told to come back.
    if (applying_ || state_.Profiles.ProfileBusy || DialogOpen())
        return done({UseOutcome::Busy});
    const auto loaded = LoadProfileFiles();
    if (state_.Profiles.Unread[static_cast<std::size_t>(profile)])
        return done({UseOutcome::Unreadable});  // its stand-in is the factory profile, not the user's
    emit ProfileChosen();
    const bool factory = std::any_of(loaded.begin(), loaded.end(), [profile](const ProfileFileOutcome& o) {
        return o.Index == profile && o.State != StoredFileState::Loaded;
    });
    applying_ = true;
    state_.Profiles.ActiveProfile = profile;
    // An open window shows the profile on the page it is on.
    if (pages_ != nullptr && window_.isVisible())
        pages_->ShowActiveProfile();
    ApplyAndConfirm(state_, device_, window_, desktop_, *this, kUseConfirmSeconds * 1000, {},
                    [this, factory, done = std::move(done)](const UseAnswer& answer) {
                        applying_ = false;
                        TellSwitchMayBeAllowed();
                        UseAnswer told = answer;
                        told.FactoryProfile = factory;
                        done(told);
                    });
}

void AppShell::ChangeLanguage(int language)
{
    if (language < 0 || language > 2 || language == state_.Settings.Language)
        return;
    state_.Settings.Language = language;
    language_.Set(static_cast<CaptionLanguage>(language));
    tray_.ApplyCaptions();
    if (pages_ != nullptr)
        pages_->ApplyCaptions();
    SaveLanguage(state_.Folders, state_.Settings);
    emit LanguageChanged();
}

QString ApplyFailureText(const ApplyOutcome& outcome, int language)
{
    // Three languages, as the caption tables; these texts are not among them.
    static const char* const kNotSaved[] = {
        "The settings could not be saved in the data folder, so they will be lost when the window is closed.",
        "设置无法保存到数据文件夹，关闭窗口后将会丢失。",
        "設定無法儲存到資料夾，關閉視窗後將會遺失。",
    };
    static const char* const kNotSent[] = {
        "The mouse did not take the settings. Check that the receiver is plugged in and the mouse is switched on, "
        "then press Apply again.",
        "鼠标没有接收设置。请确认接收器已插好、鼠标已开启，然后再按应用。",
        "滑鼠沒有接收設定。請確認接收器已插好、滑鼠已開啟，然後再按應用。",
    };
    static const char* const kLeftUnread[] = {
        "These profile files could not be read, so they were left as they are: %1",
        "以下配置文件无法读取，已保持原样：%1",
        "以下設定檔無法讀取，已保持原樣：%1",
    };
    const int i = language >= 0 && language <= 2 ? language : 0;
    QString text;
    if (!outcome.SettingsSaved || !outcome.ProfilesSaved)
        text = QString::fromUtf8(kNotSaved[i]);
    if (!outcome.ProfilesLeftUnread.empty()) {
        QStringList files;
        for (const std::string& file : outcome.ProfilesLeftUnread)
            files << QString::fromStdString(file);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(kLeftUnread[i]).arg(files.join(QStringLiteral(", ")));
    }
    // Quitting ends a write on purpose; the mouse keeps what it got.
    if (outcome.Device != SendResult::Acknowledged && outcome.Device != SendResult::Quitting) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(kNotSent[i]);
    }
    return text;
}

} // namespace halcyrix
