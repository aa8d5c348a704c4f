#include "dialogs/key_capture.h"

#include "platform/evdev_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace halcyrix {

KeyCapture::KeyCapture(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

KeyCapture::~KeyCapture() { SetInstalled(false); }

void KeyCapture::SetInstalled(bool on)
{
    if (on == installed_ || QCoreApplication::instance() == nullptr)
        return;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    installed_ = on;
}

QString KeyCapture::KeyNameOf(const QKeyEvent& key)
{
    const int code = EvdevCodeOfXKeycode(static_cast<int>(key.nativeScanCode()));
    const std::string_view english = UnnumberedKeyName(code);
    const QString own = QString::fromLatin1(english.data(), static_cast<qsizetype>(english.size()));
    const QString typed = key.text().trimmed();
    const bool printable = !typed.isEmpty() && typed.front().isPrint();
    if (printable)
        return own.isEmpty() ? typed : typed + QStringLiteral(" (") + own + QLatin1Char(')');
    if (!own.isEmpty())
        return own;
    const QString named = QKeySequence(key.key()).toString(QKeySequence::NativeText);
    return !named.isEmpty() && key.key() != Qt::Key_unknown ? named : QStringLiteral("#%1").arg(code);
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the window first and then the widgets; the window
    // is where one key is seen exactly once.
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType() || !handler_)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Without detectable auto-repeat the server sends a release before each
    // repeated press; that release is no key going up.
    if (!press && key->isAutoRepeat())
        return lastSwallowed_;
    const auto vk = VirtualKeyOfEvdevCode(EvdevCodeOfXKeycode(static_cast<int>(key->nativeScanCode())));
    int flags = press ? 0 : kKeyUpFlag;
    if (vk && vk->Extended)
        flags |= kExtendedFlag;
    lastSwallowed_ = handler_(vk ? vk->Vk : 0, flags, KeyNameOf(*key));
    return lastSwallowed_;
}

} // namespace halcyrix
