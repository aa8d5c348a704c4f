#include "shell/tray_icon.h"

#include "platform/file_io.h"
#include "shell/status_notifier_item.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace halcyrix {

namespace {

constexpr int kCaptionConfig = 5;
constexpr int kCaptionExit = 6;
// An icon file holds a few small pictures; anything this large is no icon.
constexpr std::size_t kMaxIconFileBytes = 4 * 1024 * 1024;
constexpr int kMaxIconPictures = 16;
constexpr int kMaxIconAllocationMb = 16;
constexpr int kPanelRestartGraceMs = 2000;
constexpr char kTitle[] = "HALCYRIX Wireless Gaming Mouse";
// Not in the caption table: English, Simplified and Traditional Chinese.
constexpr std::array<const char*, 3> kFollow{"Follow the active program", "跟随当前程序", "跟隨目前程式"};

// A mouse seen from above, for when the icon files are missing or damaged:
// the tray must never show an empty place.
QIcon DrawnIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 64}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 32.0, side / 32.0);
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
        painter.setBrush(QColor(0x60, 0x60, 0x68));
        painter.drawRoundedRect(QRectF(8, 2, 16, 28), 8, 8);
        painter.drawLine(QPointF(16, 2), QPointF(16, 13));
        painter.drawLine(QPointF(8, 13), QPointF(24, 13));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2C, 0x99, 0xB9));
        painter.drawRoundedRect(QRectF(14.5, 5, 3, 6), 1.5, 1.5);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

bool OpensWindow(QSystemTrayIcon::ActivationReason reason)
{
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
}

QString TrayToolTip(int language, bool present, int batteryPercent, const QString& openProblem)
{
    // Three languages, as the caption tables; these texts are not among them.
    static const char* const kUnplugged[] = {"Receiver not plugged in", "未插入接收器", "未插入接收器"};
    static const char* const kConnected[] = {"Connected", "已连接", "已連線"};
    static const char* const kBattery[] = {"Connected, battery %1%", "已连接，电量 %1%", "已連線，電量 %1%"};
    static const char* const kCannotOpen[] = {"The receiver cannot be opened: %1", "无法打开接收器：%1",
                                              "無法開啟接收器：%1"};
    const int i = language >= 0 && language <= 2 ? language : 0;
    const QString state = !present && !openProblem.isEmpty() ? QString::fromUtf8(kCannotOpen[i]).arg(openProblem)
                          : !present              ? QString::fromUtf8(kUnplugged[i])
                          : batteryPercent < 0 ? QString::fromUtf8(kConnected[i])
                                               : QString::fromUtf8(kBattery[i]).arg(batteryPercent);
    return QStringLiteral("%1\n%2").arg(QLatin1String(kTitle), state);
}

QIcon IconOfBytes(std::span<const std::uint8_t> bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Named after what the program's icons are, so that only that plugin is
    // loaded for them; other pictures are still recognised by their content.
    QImageReader reader(&buffer, "ico");
    reader.setAllocationLimit(kMaxIconAllocationMb);
    QIcon icon;
    // Each picture by its number: the ico reader's read() does not move on
    // to the next picture, so reading in a row gives the first one again.
    const int count = std::clamp(reader.imageCount(), 1, kMaxIconPictures);
    for (int n = 0; n < count; ++n) {
        if (n > 0 && !reader.jumpToImage(n))
            break;
        QImage image;
        if (reader.read(&image))
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon LoadIconFile(const QString& path)
{
    // Decoded here, every picture of the file: an icon made from a file name
    // is read later and shows nothing when the file is no icon.
    const FileRead read = ReadDataFile(path.toStdString(), kMaxIconFileBytes);
    if (!read.Ok() || read.Bytes.empty())
        return {};
    return IconOfBytes(read.Bytes);
}

TrayIcon::TrayIcon(const QString& programFolder, const InterfaceLanguage& language, QObject* parent)
    : QObject(parent), language_(language), connectedFile_(QDir(programFolder).filePath("Icon.ico")),
      unpluggedFile_(QDir(programFolder).filePath("IconUnplug.ico"))
{
    menu_.addAction(&config_);
    follow_.setCheckable(true);
    follow_.setChecked(true);
    menu_.addAction(&follow_);
    menu_.addSeparator();
    menu_.addAction(&exit_);
    connect(&config_, &QAction::triggered, this, [this] { emit ConfigRequested(TakeActivationToken()); });
    connect(&exit_, &QAction::triggered, this, &TrayIcon::ExitRequested);
    connect(&follow_, &QAction::triggered, this, &TrayIcon::FollowToggled);
    ApplyCaptions();
}

TrayIcon::~TrayIcon() { Withdraw(); }

void TrayIcon::Withdraw()
{
    xembed_.reset();
    item_.reset();
}

void TrayIcon::Activate(QSystemTrayIcon::ActivationReason reason)
{
    const QByteArray token = TakeActivationToken();
    if (OpensWindow(reason))
        emit ConfigRequested(token);
}

QByteArray TrayIcon::TakeActivationToken() { return item_ ? item_->TakeActivationToken() : QByteArray(); }

bool TrayIcon::Available() const
{
    if (assumedTray_)
        return *assumedTray_;
    // Asked of Qt only where its icon exists: the first question settles
    // for the whole process whether Qt's icons go to a D-Bus tray.
    return (item_ && item_->Registered()) || (xembed_ && QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayIcon::Show()
{
    if (std::exchange(shown_, true) || assumedTray_)
        return;
    if (!QDBusConnection::sessionBus().isConnected()) {
        UseXEmbed(true);
        return;
    }
    item_ = std::make_unique<StatusNotifierItem>(QLatin1String(kTitle), menu_);
    item_->SetIcon(StateIcon());
    ShowToolTip();
    connect(item_.get(), &StatusNotifierItem::Activated, this, &TrayIcon::Activate);
    connect(item_.get(), &StatusNotifierItem::Answered, this, &TrayIcon::ItemAnswered);
    connect(item_.get(), &StatusNotifierItem::RegisteredChanged, this, &TrayIcon::AvailableChanged);
}

void TrayIcon::ItemAnswered(bool registered)
{
    if (registered) {
        wasRegistered_ = true;
        UseXEmbed(false);
        return;
    }
    if (!wasRegistered_) {
        FallBackToXEmbed();
        return;
    }
    // A panel that restarts brings its watcher back within moments, and
    // Qt's icon, made while it is there, would go to it over D-Bus for good.
    QTimer::singleShot(kPanelRestartGraceMs, this, [this] {
        if (item_ && !item_->Registered())
            FallBackToXEmbed();
    });
}

void TrayIcon::FallBackToXEmbed()
{
    const bool before = Available();
    UseXEmbed(true);
    if (Available() != before)
        emit AvailableChanged(Available());
}

void TrayIcon::UseXEmbed(bool use)
{
    // XEmbed is X11's alone; elsewhere Qt's icon would only look for it in vain.
    if (!use || QGuiApplication::platformName() != QLatin1String("xcb")) {
        xembed_.reset();
        return;
    }
    if (xembed_)
        return;
    xembed_ = std::make_unique<QSystemTrayIcon>();
    xembed_->setContextMenu(&menu_);
    xembed_->setIcon(StateIcon());
    xembed_->setToolTip(toolTip_);
    connect(xembed_.get(), &QSystemTrayIcon::activated, this, &TrayIcon::Activate);
    xembed_->show();
}

void TrayIcon::ShowBattery(int percent)
{
    batteryPercent_ = percent;
    ShowToolTip();
}

void TrayIcon::SetProfileInUse(std::function<QString(int)> text)
{
    profileInUse_ = std::move(text);
    ShowToolTip();
}

void TrayIcon::ShowToolTip()
{
    const int language = static_cast<int>(language_.Current());
    toolTip_ = TrayToolTip(language, present_, batteryPercent_, openProblem_);
    const QString profile = present_ && profileInUse_ ? profileInUse_(language) : QString();
    if (!profile.isEmpty())
        toolTip_ += QLatin1Char('\n') + profile;
    if (xembed_)
        xembed_->setToolTip(toolTip_);
    // A D-Bus tray shows the title on a line of its own.
    if (item_)
        item_->SetToolTip(toolTip_.section(QLatin1Char('\n'), 1));
}

bool TrayIcon::ShowNotification(const QString& title, const QString& message)
{
    if (!xembed_)
        return false;
    xembed_->showMessage(title, message, QSystemTrayIcon::Warning);
    emit NotificationShown(title, message);
    return true;
}

const QIcon& TrayIcon::ConnectedIcon()
{
    if (!connected_) {
        // A missing or damaged file must not leave the tray an empty place.
        const QIcon read = LoadIconFile(connectedFile_);
        connected_ = read.isNull() ? DrawnIcon() : read;
    }
    return *connected_;
}

const QIcon& TrayIcon::UnpluggedIcon()
{
    if (!unplugged_) {
        const QIcon read = LoadIconFile(unpluggedFile_);
        unplugged_ = read.isNull() ? ConnectedIcon() : read;
    }
    return *unplugged_;
}

const QIcon& TrayIcon::StateIcon() { return present_ ? ConnectedIcon() : UnpluggedIcon(); }

void TrayIcon::ShowConnectionState(bool present, const QString& openProblem)
{
    present_ = present;
    openProblem_ = openProblem;
    config_.setEnabled(present);
    // Before the icon is first shown only the state is kept.
    if (xembed_)
        xembed_->setIcon(StateIcon());
    if (item_)
        item_->SetIcon(StateIcon());
    ShowToolTip();
}

void TrayIcon::ApplyCaptions()
{
    config_.setText(language_.Text(kCaptionConfig));
    exit_.setText(language_.Text(kCaptionExit));
    follow_.setText(QString::fromUtf8(kFollow[static_cast<std::size_t>(std::clamp(static_cast<int>(language_.Current()), 0, 2))]));
    ShowToolTip();
}

void TrayIcon::SetEnabled(bool enabled)
{
    menu_.setEnabled(enabled);
    if (item_)
        item_->MenuChanged();
}

} // namespace halcyrix
