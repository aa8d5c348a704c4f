/*
 * Builds the Tab order of a window made of skinned surfaces and native Qt widgets, and moves the
 * keyboard focus along it. FocusChain collects every visible surface view and every native Tab
 * stop, and splits them into places inside no surface and places inside one. Expand then walks the
 * outer places in ReadingOrder, replacing each surface by its own controls mixed with whatever
 * lies inside it. The keyboard-mode and input-lock flags are dynamic properties on the top-level
 * window, so each window keeps its own.
 */
#include "skin/skin_focus.h"

#include "skin/skin.h"
#include "skin/skin_accessible.h"
#include "skin/skin_image_view.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

namespace halcyrix {

namespace {

// Kept on the window itself, so that each window has its own; Qt's own
// keyboard-focus flag is cleared by Qt at times of its choosing.
constexpr char kKeyboardModeProperty[] = "halcyrixKeyboardMode";
constexpr char kInputLockedProperty[] = "halcyrixInputLocked";

// A place of the chain before it is put in order: a stop, or a surface (or
// native widget) whose own stops take its turn.
struct Place {
    QRect Rect;  // in the window's coordinates
    FocusStop Stop;
    QWidget* Inner = nullptr;  // a surface's view or a native widget lying inside another surface
};

// The origin is mapped into the window and the size is kept, giving the widget's place in window
// coordinates.
QRect RectInWindow(const QWidget& widget, const QWidget& window)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

bool IsSurfaceView(const QWidget& widget)
{
    // A view without a client has no surface. IsNativeStop also refuses every SkinImageView, so
    // such a view never enters the chain.
    const auto* view = qobject_cast<const SkinImageView*>(&widget);
    return view != nullptr && view->Surface() != nullptr;
}

// The native widgets Tab stops at: shown, enabled and taking Tab, but not
// inside another such widget (a list's viewport).
bool IsNativeStop(const QWidget& widget, const QWidget& window)
{
    if (qobject_cast<const SkinImageView*>(&widget) != nullptr || !widget.isVisibleTo(&window) || !widget.isEnabled()
        || (widget.focusPolicy() & Qt::TabFocus) == 0)
        return false;
    // The walk stops below the window. Any ancestor that takes Tab hides its children, such as a
    // list's viewport.
    for (const QWidget* p = widget.parentWidget(); p != nullptr && p != &window; p = p->parentWidget()) {
        if ((p->focusPolicy() & Qt::TabFocus) != 0)
            return false;
    }
    return true;
}

// Of a radio group, the member that stands for it.
bool StandsForGroup(const TSkin& surface, const TSkinButton& c)
{
    // Non-toggles, ungrouped toggles and the member holding the key focus always stand for
    // themselves.
    if (c.Kind != ckToggle || c.Group < 0 || surface.KeyFocus() == c.Name)
        return true;
    const TSkinButton* first = nullptr;
    const TSkinButton* checked = nullptr;
    for (const auto& other : surface.Controls()) {
        if (other->Group != c.Group || other->Kind != ckToggle || !TakesKeyboardFocus(*other))
            continue;
        // Another member holds the key focus, so it alone stands for the group.
        if (other->Name == surface.KeyFocus())
            return false;
        if (first == nullptr)
            first = other.get();
        if (checked == nullptr && other->Checked)
            checked = other.get();
    }
    // Choice follows controls order, not reading order: in a group A, B, C with B checked and
    // focus elsewhere, only B is a stop.
    return &c == (checked != nullptr ? checked : first);
}

std::vector<Place> OwnPlaces(SkinImageView& view, const QWidget& window)
{
    std::vector<Place> places;
    TSkin& surface = *view.Surface();
    const QPoint origin = view.mapTo(&window, QPoint(0, 0));
    for (const auto& c : surface.Controls()) {
        if (!TakesKeyboardFocus(*c) || !StandsForGroup(surface, *c))
            continue;
        // Control bounds are in surface coordinates; shifting them by the view's origin in the
        // window makes them comparable with the other places. A null Inner makes Expand emit them
        // as plain stops.
        places.push_back({ToQRect(c->MainZone.Bounds).translated(origin), {&view, c->Name, nullptr}});
    }
    return places;
}

// The stops of `places` (and of what lies inside them) in reading order.
void Expand(std::vector<Place> places, const std::vector<Place>& inner, const QWidget& window,
            std::vector<FocusStop>& out);

std::vector<Place> ContainedIn(const QRect& outer, const QWidget* self, const std::vector<Place>& inner)
{
    std::vector<Place> found;
    for (const Place& p : inner) {
        // The surface being expanded is skipped, because its own rectangle contains itself.
        if (p.Inner != self && outer.contains(p.Rect))
            found.push_back(p);
    }
    return found;
}

void Expand(std::vector<Place> places, const std::vector<Place>& inner, const QWidget& window,
            std::vector<FocusStop>& out)
{
    std::vector<QRect> rects;
    for (const Place& p : places)
        rects.push_back(p.Rect);
    for (const int i : ReadingOrder(rects)) {
        const Place& p = places[static_cast<std::size_t>(i)];
        if (p.Inner == nullptr) {
            out.push_back(p.Stop);
            continue;
        }
        auto* view = qobject_cast<SkinImageView*>(p.Inner);
        // A native widget is one stop; its children are not walked.
        if (view == nullptr) {
            out.push_back({nullptr, {}, p.Inner});
            continue;
        }
        std::vector<Place> own = OwnPlaces(*view, window);
        for (const Place& q : ContainedIn(p.Rect, view, inner))
            own.push_back(q);
        std::vector<Place> rest;
        for (const Place& q : inner) {
            // The view is dropped from what remains, so the recursion cannot expand it again.
            if (q.Inner != view)
                rest.push_back(q);
        }
        Expand(std::move(own), rest, window, out);
    }
}

} // namespace

bool TakesKeyboardFocus(const TSkinButton& c)
{
    const SkinRect& b = c.MainZone.Bounds;
    const QAccessible::Role role = RoleOf(c);
    // Zero-sized controls, level bars, pictures and controls whose accessible role is static text
    // or graphic are skipped.
    return c.Visible && c.Enabled && b.Width() > 0 && b.Height() > 0 && c.Kind != ckLevel && c.Kind != ckPicture
        && role != QAccessible::StaticText && role != QAccessible::Graphic;
}

std::vector<int> ReadingOrder(const std::vector<QRect>& places)
{
    std::vector<int> byTop(places.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    // Sorted by top, then left. Equal tops and lefts keep their input order because the sort is
    // stable.
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
        const QRect& ra = places[static_cast<std::size_t>(a)];
        const QRect& rb = places[static_cast<std::size_t>(b)];
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    std::vector<int> order;
    std::vector<bool> taken(places.size(), false);
    // Each place not yet taken, in top order, starts a new row whose band is its own height.
    for (const int first : byTop) {
        if (taken[static_cast<std::size_t>(first)])
            continue;
        const QRect& band = places[static_cast<std::size_t>(first)];
        std::vector<int> row;
        for (const int i : byTop) {
            const QRect& r = places[static_cast<std::size_t>(i)];
            // QRect's bottom is top + height - 1. For A at (0,0) 100x50 and B at (200,10) 50x10,
            // B's centre y is 14, inside 0..49, so B joins A's row.
            if (!taken[static_cast<std::size_t>(i)] && r.center().y() >= band.top() && r.center().y() <= band.bottom()) {
                row.push_back(i);
                taken[static_cast<std::size_t>(i)] = true;
            }
        }
        // Within a row the order is left to right, whatever the tops.
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
            return places[static_cast<std::size_t>(a)].left() < places[static_cast<std::size_t>(b)].left();
        });
        order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

std::vector<FocusStop> FocusChain(QWidget& window)
{
    // Every surface and native widget, and for each the surfaces that lie
    // inside it; those inside none are the window's own places.
    std::vector<Place> all;
    // findChildren is recursive. A surface view counts when visible, even with no control to
    // reach; other widgets must be native Tab stops.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (IsSurfaceView(*w) ? w->isVisibleTo(&window) : IsNativeStop(*w, window))
            all.push_back({RectInWindow(*w, window), {}, w});
    }
    const auto insideAnother = [&](const Place& p) {
        return std::any_of(all.begin(), all.end(), [&](const Place& q) {
            // Two surfaces with the same rectangle would each contain the other and both become
            // inner. The pointer comparison makes only the one at the higher address inner, so the
            // other stays outer and both are still reached.
            return q.Inner != p.Inner && IsSurfaceView(*q.Inner) && q.Rect.contains(p.Rect)
                && !(p.Rect == q.Rect && IsSurfaceView(*p.Inner) && p.Inner < q.Inner);
        });
    };
    std::vector<Place> top, inner;
    for (const Place& p : all)
        (insideAnother(p) ? inner : top).push_back(p);
    std::vector<FocusStop> chain;
    Expand(std::move(top), inner, window, chain);
    return chain;
}

bool MoveKeyboardFocus(QWidget& window, bool next)
{
    const std::vector<FocusStop> chain = FocusChain(window);
    if (chain.empty())
        return false;
    QWidget* focus = window.focusWidget();
    auto* view = qobject_cast<SkinImageView*>(focus);
    // On a surface, the current stop is the view with its keyed control. Otherwise it is the
    // focused widget, which may be null.
    const FocusStop here = view != nullptr && view->Surface() != nullptr
        ? FocusStop{view, view->Surface()->KeyFocus(), nullptr}
        : FocusStop{nullptr, {}, focus};
    const auto found = std::find(chain.begin(), chain.end(), here);
    std::size_t index = 0;
    if (found != chain.end()) {
        const std::size_t at = static_cast<std::size_t>(found - chain.begin());
        // The index wraps at both ends: with 5 stops, next from 4 gives 0, and previous from 0
        // gives (0 + 5 - 1) % 5 = 4.
        index = next ? (at + 1) % chain.size() : (at + chain.size() - 1) % chain.size();
    } else if (!next) {
        index = chain.size() - 1;
    }
    const FocusStop& to = chain[index];
    // Keyboard mode is set before the focus moves, so the focus-in repaint already shows the ring.
    SetKeyboardMode(window, true);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (to.View != nullptr) {
        // The view first, so that the control's focus is told as the view's child.
        to.View->setFocus(reason);
        to.View->Surface()->SetKeyFocus(to.Control);
    } else {
        to.Widget->setFocus(reason);
    }
    return true;
}

bool KeyboardMode(const QWidget& widget)
{
    const QWidget* window = widget.window();
    // An unset property converts to false, so a new window starts in mouse mode.
    return window != nullptr && window->property(kKeyboardModeProperty).toBool();
}

void SetKeyboardMode(QWidget& widget, bool on)
{
    QWidget* window = widget.window();
    // An unchanged mode returns early and repaints nothing.
    if (window == nullptr || KeyboardMode(*window) == on)
        return;
    window->setProperty(kKeyboardModeProperty, on);
    // The focused surface shows or drops its ring.
    if (auto* view = qobject_cast<SkinImageView*>(window->focusWidget()))
        view->FocusLookChanged();
}

bool InputLocked(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return window != nullptr && window->property(kInputLockedProperty).toBool();
}

// The flag is set on `window` itself, while InputLocked reads it from widget.window(), so a
// top-level window must be passed.
void SetInputLocked(QWidget& window, bool locked) { window.setProperty(kInputLockedProperty, locked); }

void InheritKeyboardMode(QWidget& dialog, const QWidget* opener)
{
    // With a null opener the dialog starts in mouse mode.
    SetKeyboardMode(dialog, opener != nullptr && KeyboardMode(*opener));
}

void FocusFirstOf(SkinImageView& view, std::initializer_list<std::string_view> names)
{
    // The view takes the focus even when no name is reachable or it has no surface; the surface's
    // key focus then stays as it was.
    view.setFocus(Qt::OtherFocusReason);
    TSkin* surface = view.Surface();
    if (surface == nullptr)
        return;
    for (const std::string_view name : names) {
        const TSkinButton* c = surface->FindControl(name);
        if (c != nullptr && TakesKeyboardFocus(*c)) {
            surface->SetKeyFocus(name);
            return;
        }
    }
}

} // namespace halcyrix
