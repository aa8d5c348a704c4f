#include "platform/key_capture.h"

#include "platform/evdev_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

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
    lastSwallowed_ = handler_(vk ? vk->Vk : 0, flags);
    return lastSwallowed_;
}

} // namespace halcyrix
