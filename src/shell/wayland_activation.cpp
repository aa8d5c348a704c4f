#include "shell/wayland_activation.h"

#include "gtk-shell-startup-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>
#include <optional>

namespace halcyrix {

namespace {

// A request the compositor does not take in this time is given up.
constexpr int kActivationDeadlineMs = 5000;
// A shown window that is still not exposed after this is taken as mapped:
// Qt counts a window unexposed once the compositor stops sending it frames
// (mutter does, for a minimised window), which no exposure ends.
constexpr int kUnexposedGraceMs = 1000;
constexpr char kAppId[] = "halcyrix-mouse";

QString RequestsName() { return QStringLiteral("compositor-requests"); }

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

wl_surface* SurfaceOf(QWindow* window)
{
    if (window == nullptr || window->handle() == nullptr)
        return nullptr;
    return static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
}

// What one window asks of the compositor on Qt's own connection:
// xdg-activation-v1, and GNOME's gtk_shell1 to end a launch's feedback. Its
// objects live on an event queue of their own, so Qt's dispatching never
// calls into them; Qt's reading thread wakes the event loop after each
// read, and the queue is dispatched each time the loop is about to wait.
class CompositorRequests : public QObject {
public:
    CompositorRequests(QWidget& window, wl_display* display)
        : QObject(&window), window_(window), display_(display), queue_(wl_display_create_queue(display)),
          wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display)))
    {
        setObjectName(RequestsName());
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
        registry_ = wl_display_get_registry(wrapper_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // The registry has named every global by the time this is answered.
        listing_ = wl_display_sync(wrapper_);
        wl_callback_add_listener(listing_, &kListingListener, this);
        wl_display_flush(display_);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &CompositorRequests::Finish);
        grace_.setSingleShot(true);
        connect(&grace_, &QTimer::timeout, this, [this] {
            graceOver_ = true;
            Step();
        });
    }

    ~CompositorRequests() override
    {
        DropTokenRequest();
        if (listing_ != nullptr)
            wl_callback_destroy(listing_);
        if (activation_ != nullptr)
            xdg_activation_v1_destroy(activation_);
        if (gtkShell_ != nullptr)
            gtk_shell1_destroy(gtkShell_);
        wl_registry_destroy(registry_);
        wl_proxy_wrapper_destroy(wrapper_);
        wl_event_queue_destroy(queue_);
    }

    CompositorRequests(const CompositorRequests&) = delete;
    CompositorRequests& operator=(const CompositorRequests&) = delete;

    // `token` empty: one is asked for.
    void Request(const QByteArray& token)
    {
        DropTokenRequest();
        token_ = token.isEmpty() ? std::nullopt : std::optional(token);
        wanted_ = true;
        graceOver_ = false;
        grace_.start(kUnexposedGraceMs);
        Await();
    }

    void EndFeedback(const QByteArray& startupId)
    {
        feedback_ = startupId;
        Await();
    }

private:
    void Await()
    {
        deadline_.start(kActivationDeadlineMs);
        if (!pump_)
            pump_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                            &CompositorRequests::Pump);
        Step();
    }

    void Pump()
    {
        wl_display_dispatch_queue_pending(display_, queue_);
        Step();
    }

    // Moves the request on as far as what has arrived allows.
    void Step()
    {
        if (listing_ != nullptr)
            return;
        if (feedback_) {
            // What GTK does once it shows its window; mutter then drops the
            // launch, with a window or without.
            if (gtkShell_ != nullptr)
                gtk_shell1_set_startup_id(gtkShell_, feedback_->constData());
            wl_display_flush(display_);
            feedback_.reset();
        }
        if (!wanted_ || activation_ == nullptr) {
            Finish();
            return;
        }
        // The window must be on the screen: sway takes activation only for a
        // mapped surface. A minimised one stays mapped, though Qt may count it
        // unexposed (and no longer minimised) after the compositor's
        // configure: after the grace, a shown window counts as mapped.
        QWindow* window = window_.windowHandle();
        const bool mapped = window != nullptr &&
                            (window->isExposed() ||
                             (window->isVisible() &&
                              (graceOver_ || window->windowStates().testFlag(Qt::WindowMinimized))));
        wl_surface* surface = mapped ? SurfaceOf(window) : nullptr;
        if (surface == nullptr)
            return;
        if (!token_) {
            AskForToken(surface);
            return;
        }
        xdg_activation_v1_activate(activation_, token_->constData(), surface);
        wl_display_flush(display_);
        Finish();
    }

    // No seat or serial goes with the request: the program has had no input
    // when a second start or another program's tray asks for its window, and
    // wlroots refuses a token whose serial names a surface without the
    // keyboard. While one of the program's windows has the keyboard, Qt asks
    // for a token of its own when the window is activated.
    void AskForToken(wl_surface* surface)
    {
        if (tokenRequest_ != nullptr)
            return;
        if (QGuiApplication::focusWindow() != nullptr) {
            Finish();
            return;
        }
        tokenRequest_ = xdg_activation_v1_get_activation_token(activation_);
        xdg_activation_token_v1_add_listener(tokenRequest_, &kTokenListener, this);
        xdg_activation_token_v1_set_surface(tokenRequest_, surface);
        xdg_activation_token_v1_set_app_id(tokenRequest_, kAppId);
        xdg_activation_token_v1_commit(tokenRequest_);
        wl_display_flush(display_);
    }

    void Finish()
    {
        wanted_ = false;
        token_.reset();
        feedback_.reset();
        DropTokenRequest();
        deadline_.stop();
        grace_.stop();
        disconnect(pump_);
        pump_ = {};
    }

    void DropTokenRequest()
    {
        if (tokenRequest_ != nullptr)
            xdg_activation_token_v1_destroy(tokenRequest_);
        tokenRequest_ = nullptr;
    }

    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<CompositorRequests*>(data);
        if (self->activation_ == nullptr && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
            self->activation_ =
                static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        if (self->gtkShell_ == nullptr && std::strcmp(interface, gtk_shell1_interface.name) == 0) {
            self->gtkShell_ = static_cast<gtk_shell1*>(wl_registry_bind(registry, name, &gtk_shell1_interface, 1));
            gtk_shell1_add_listener(self->gtkShell_, &kGtkShellListener, self);
        }
    }
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static void Listed(void* data, wl_callback* callback, uint32_t)
    {
        auto* self = static_cast<CompositorRequests*>(data);
        wl_callback_destroy(callback);
        self->listing_ = nullptr;
    }
    static void TokenDone(void* data, xdg_activation_token_v1*, const char* token)
    {
        auto* self = static_cast<CompositorRequests*>(data);
        self->DropTokenRequest();
        self->token_ = QByteArray(token);
    }

    static void Capabilities(void*, gtk_shell1*, uint32_t) {}

    static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemove};
    static constexpr gtk_shell1_listener kGtkShellListener{&Capabilities};
    static constexpr wl_callback_listener kListingListener{&Listed};
    static constexpr xdg_activation_token_v1_listener kTokenListener{&TokenDone};

    QWidget& window_;
    wl_display* display_;
    wl_event_queue* queue_;
    wl_display* wrapper_;
    wl_registry* registry_ = nullptr;
    wl_callback* listing_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    xdg_activation_token_v1* tokenRequest_ = nullptr;
    gtk_shell1* gtkShell_ = nullptr;
    std::optional<QByteArray> token_;
    std::optional<QByteArray> feedback_;
    bool wanted_ = false;
    QTimer deadline_;
    QTimer grace_;
    bool graceOver_ = false;
    QMetaObject::Connection pump_;
};

CompositorRequests* RequestsOf(QWidget& window)
{
    if (!OnWayland())
        return nullptr;
    // Made once per window, which owns it: its objects go before Qt's
    // connection does.
    auto* requests =
        dynamic_cast<CompositorRequests*>(window.findChild<QObject*>(RequestsName(), Qt::FindDirectChildrenOnly));
    if (requests != nullptr)
        return requests;
    auto* display = static_cast<wl_display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    return display != nullptr ? new CompositorRequests(window, display) : nullptr;
}

} // namespace

void RequestWaylandActivation(QWidget& window, const QByteArray& token)
{
    if (auto* requests = RequestsOf(window))
        requests->Request(token);
}

void EndWaylandLaunchFeedback(QWidget& window, const QByteArray& startupId)
{
    if (auto* requests = RequestsOf(window))
        requests->EndFeedback(startupId);
}

} // namespace halcyrix
