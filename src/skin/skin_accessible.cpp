#include "skin/skin_accessible.h"

#include "skin/item_view_parts.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/value_controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QColor>
#include <QPointer>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halcyrix {

namespace {

// A picture place is drawn into the looks and hidden from the pointer, but
// shows once it has a picture. A text without words shows nothing.
bool Shown(const TSkinButton& c)
{
    const SkinRect& b = c.MainZone.Bounds;
    const bool onScreen = c.Visible || (c.Kind == ckPicture && !c.PictureFile.isEmpty());
    const bool blankText = RoleOf(c) == QAccessible::StaticText && c.Caption.isEmpty() && c.AccessibleName.isEmpty();
    // A picture without a name is decoration (the battery's beside its bar).
    const bool decoration = c.Kind == ckPicture && c.AccessibleName.isEmpty();
    return onScreen && !blankText && !decoration && b.Width() > 0 && b.Height() > 0;
}

// The controls assistive technology sees: the visible ones, in the skin's order.
std::vector<TSkinButton*> ShownControls(const SkinImageView* view)
{
    std::vector<TSkinButton*> shown;
    TSkin* surface = view != nullptr ? view->Surface() : nullptr;
    if (surface == nullptr || !view->isVisible())
        return shown;
    for (const auto& c : surface->Controls()) {
        if (Shown(*c))
            shown.push_back(c.get());
    }
    return shown;
}

// Whether a modal window other than the one `view` lies in (or one of its
// parents) holds the input: then the view's controls neither act nor say
// they could, as for the mouse and the keyboard.
bool BehindModal(const QWidget* view)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || view == nullptr)
        return false;
    for (const QWidget* w = view->window(); w != nullptr; w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        if (w == modal)
            return false;
    }
    return true;
}

// Whether the view's controls refuse to act: behind a modal window, or while
// the window is locked for a write. A write greys nothing on the screen, so
// it says nothing of being disabled: a screen reader coming back to a
// control during one (as a box closes) would call it unavailable.
bool Refusing(const QWidget* view) { return (view != nullptr && InputLocked(*view)) || BehindModal(view); }

bool HasValue(const TSkinButton& c)
{
    return c.Kind == ckSpin || c.Kind == ckSlider || c.Kind == ckLevel;
}

// One control, found again by name on every question, so that a surface
// built anew (another skin, a reload) leaves no dangling control behind.
class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleValueInterface {
public:
    ControlAccessible(SkinImageView* view, std::string name) : view_(view), name_(std::move(name)) {}

    // Valid while its view lives: a screen reader that still holds a control
    // whose surface has gone (a closed box) asks a harmless, invisible object.
    bool isValid() const override { return !view_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ != nullptr ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const TSkinButton* c = Control();
        if (c == nullptr)
            return {};
        switch (t) {
        case QAccessible::Name: return c->AccessibleName.isEmpty() ? c->Caption : c->AccessibleName;
        case QAccessible::Description:
            if (!c->AccessibleDescription.isEmpty())
                return c->AccessibleDescription;
            return c->Kind == ckSwatch ? QColorOf(c->SwatchColour).name() : QString();
        case QAccessible::Value:
            // What the control shows ("—" has no number), else its number.
            if (c->Kind == ckSpin && !c->Caption.isEmpty())
                return c->Caption;
            return HasValue(*c) ? currentValue().toString() : QString();
        default: return {};
        }
    }

    QAccessible::Role role() const override
    {
        const TSkinButton* c = Control();
        return c != nullptr ? RoleOf(*c) : QAccessible::NoRole;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TSkinButton* c = Control();
        if (c == nullptr || view_ == nullptr || !view_->isVisible()) {
            s.invisible = true;
            return s;
        }
        const bool acts = Acts(*c);
        const bool behindModal = BehindModal(view_);
        s.disabled = (!c->Enabled || behindModal) && acts;
        s.focusable = TakesKeyboardFocus(*c) && !behindModal;
        s.focused = s.focusable && view_->hasFocus() && view_->Surface()->KeyFocus() == c->Name;
        s.checkable = c->Kind == ckToggle;
        s.checked = c->Kind == ckToggle && c->Checked;
        s.selected = s.checked && c->AccessibleRole == QAccessible::PageTab;
        s.readOnly = !acts;
        return s;
    }

    QRect rect() const override
    {
        const TSkinButton* c = Control();
        if (c == nullptr || view_ == nullptr)
            return {};
        const QRect place = ToQRect(c->MainZone.Bounds);
        return place.translated(view_->mapToGlobal(QPoint(0, 0)));
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        const TSkinButton* c = Control();
        if (type == QAccessible::ValueInterface && c != nullptr && HasValue(*c))
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // Actions.
    QStringList actionNames() const override
    {
        const TSkinButton* c = Control();
        if (c == nullptr || !c->Enabled || !Acts(*c) || Refusing(view_))
            return {};
        if (c->Kind == ckSpin || c->Kind == ckSlider)
            return {increaseAction(), decreaseAction()};
        return {pressAction()};
    }

    void doAction(const QString& action) override
    {
        TSkinButton* c = Control();
        TSkin* surface = view_ != nullptr ? view_->Surface() : nullptr;
        if (c == nullptr || surface == nullptr || !actionNames().contains(action))
            return;
        if (action != pressAction()) {
            surface->Step(*c, action == increaseAction() ? 1 : -1);
            return;
        }
        // Answered first, then pressed, as the desktop's own buttons do: a
        // press that opens a modal box would hold the caller's reply until
        // the box closed.
        QMetaObject::invokeMethod(
            view_.data(),
            [view = view_, name = name_] {
                ControlAccessible still(view.data(), name);
                if (still.actionNames().contains(pressAction()))
                    view->Surface()->Press(*still.Control());
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Whether the name or the checked state differ from when this was last
    // asked: only real changes are announced, not every repaint.
    bool NameChanged()
    {
        const QString now = text(QAccessible::Name);
        return std::exchange(announcedName_, now) != now;
    }
    bool CheckedChanged()
    {
        const bool now = state().checked;
        return std::exchange(announcedChecked_, now) != now;
    }

    // Value.
    QVariant currentValue() const override
    {
        const TSkinButton* c = Control();
        if (c == nullptr)
            return {};
        // The numbers the window shows: a spin box's, not its step; a
        // level's percent, not the raw sample, and none while unknown.
        if (c->Kind == ckSpin) {
            const std::optional<int> shown = SpinShownNumber(*c);
            return shown ? QVariant(*shown) : QVariant();
        }
        if (c->Kind == ckLevel) {
            const std::optional<int> percent = LevelPercent(*c);
            return percent ? QVariant(*percent) : QVariant();
        }
        return c->SliderValue + c->SliderSpokenOffset;
    }
    void setCurrentValue(const QVariant& value) override
    {
        TSkinButton* c = Control();
        TSkin* surface = view_ != nullptr ? view_->Surface() : nullptr;
        if (c != nullptr && surface != nullptr && c->Enabled && c->Kind != ckLevel && !Refusing(view_))
            surface->SetValueOf(*c, c->Kind == ckSpin ? SpinStepNearest(*c, value.toInt()) : value.toInt() - c->SliderSpokenOffset);
    }
    QVariant maximumValue() const override
    {
        const TSkinButton* c = Control();
        return c == nullptr ? QVariant() : c->Kind == ckSpin ? SpinShownRange(*c).second : c->Kind == ckSlider ? c->SliderMax + c->SliderSpokenOffset : 100;
    }
    QVariant minimumValue() const override
    {
        const TSkinButton* c = Control();
        return c == nullptr ? QVariant() : c->Kind == ckSpin ? SpinShownRange(*c).first : c->Kind == ckSlider ? c->SliderMin + c->SliderSpokenOffset : 0;
    }
    QVariant minimumStepSize() const override { return 1; }

private:
    static bool Acts(const TSkinButton& c) { return c.Kind != ckLevel && c.Kind != ckPicture && RoleOf(c) != QAccessible::StaticText; }

    TSkinButton* Control() const
    {
        TSkin* surface = view_ != nullptr ? view_->Surface() : nullptr;
        TSkinButton* c = surface != nullptr ? surface->FindControl(name_) : nullptr;
        return c != nullptr && Shown(*c) ? c : nullptr;
    }

    QPointer<SkinImageView> view_;
    std::string name_;
    QString announcedName_;
    bool announcedChecked_ = false;
};

// The view of a surface, whose children are the surface's shown controls.
class SurfaceAccessible : public QAccessibleWidget {
public:
    explicit SurfaceAccessible(SkinImageView* view) : QAccessibleWidget(view, QAccessible::Pane) {}
    ~SurfaceAccessible() override
    {
        for (const auto& [name, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(ShownControls(View()).size()); }

    // While one of its controls has the keyboard, that control is what is
    // focused, not the panel around it.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (s.focused && focusChild() != nullptr)
            s.focused = false;
        return s;
    }

    QAccessibleInterface* child(int index) const override
    {
        const std::vector<TSkinButton*> shown = ShownControls(View());
        if (index < 0 || index >= static_cast<int>(shown.size()))
            return nullptr;
        return InterfaceOf(shown[static_cast<std::size_t>(index)]->Name);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<TSkinButton*> shown = ShownControls(View());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto found = ids_.find(shown[i]->Name);
            if (found != ids_.end() && QAccessible::accessibleInterface(found->second) == child)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The control the keyboard is on, while the view has the focus.
    QAccessibleInterface* focusChild() const override
    {
        const SkinImageView* view = View();
        if (view == nullptr || !view->hasFocus() || view->Surface() == nullptr)
            return nullptr;
        const std::vector<TSkinButton*> shown = ShownControls(view);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i]->Name == view->Surface()->KeyFocus())
                return child(static_cast<int>(i));
        }
        return nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c != nullptr && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

private:
    SkinImageView* View() const { return static_cast<SkinImageView*>(widget()); }

    QAccessibleInterface* InterfaceOf(const std::string& name) const
    {
        if (const auto found = ids_.find(name); found != ids_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* made = new ControlAccessible(View(), name);
        ids_[name] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

    mutable std::map<std::string, QAccessible::Id> ids_;
};

QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("halcyrix::SkinImageView"))
        return new SurfaceAccessible(static_cast<SkinImageView*>(object));
    // The message box is an alert, named by its title, its message its
    // description, as the desktop's own message boxes are.
    if (className == QLatin1String("halcyrix::TFormHint"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

void InstallSkinAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(SkinAccessibleFactory);
        KeepItemViewPartsUnannounced();
        return true;
    }();
    (void)installed;
}

QAccessible::Role RoleOf(const TSkinButton& c)
{
    if (c.AccessibleRole != QAccessible::NoRole)
        return c.AccessibleRole;
    switch (c.Kind) {
    case ckButton: return QAccessible::Button;
    case ckToggle: return c.Group >= 0 ? QAccessible::RadioButton : QAccessible::CheckBox;
    case ckSwatch: return QAccessible::Button;
    case ckSpin: return QAccessible::SpinBox;
    case ckSlider: return QAccessible::Slider;
    case ckLevel: return QAccessible::ProgressBar;
    case ckPicture: return QAccessible::Graphic;
    }
    return QAccessible::Button;
}

namespace {

// The accessible child standing for `control`, or null when no one listens
// or the control is not shown.
QAccessibleInterface* ChildFor(SkinImageView& view, const TSkinButton& control)
{
    // Asked last: the first question sets up the bridge to the session bus,
    // which a window not yet shown has no need of.
    if (!view.isVisible() || !Shown(control) || !QAccessible::isActive())
        return nullptr;
    const std::vector<TSkinButton*> shown = ShownControls(&view);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != &control)
            continue;
        QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(&view);
        return surface != nullptr ? surface->child(static_cast<int>(i)) : nullptr;
    }
    return nullptr;
}

} // namespace

void AnnounceFocus(SkinImageView& view, const TSkinButton& control)
{
    if (QAccessibleInterface* child = ChildFor(view, control)) {
        QAccessibleEvent focus(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void AnnounceKeyFocus(SkinImageView& view)
{
    TSkin* surface = view.Surface();
    if (surface == nullptr || !view.hasFocus())
        return;
    const TSkinButton* c = surface->FindControl(surface->KeyFocus());
    if (c != nullptr && TakesKeyboardFocus(*c)) {
        AnnounceFocus(view, *c);
        return;
    }
    for (const FocusStop& stop : FocusChain(*view.window())) {
        if (stop.View == &view) {
            surface->SetKeyFocus(stop.Control);  // tells it
            return;
        }
    }
}

void AnnounceKeyFocusSoon(SkinImageView& view)
{
    // Twice queued: a menu gives the focus back before its chosen item's
    // queued handler renames the control, which is then told by its new name.
    const auto later = [](const QPointer<SkinImageView>& v, auto then) {
        QMetaObject::invokeMethod(v.data(), [v, then] { if (!v.isNull()) then(v); }, Qt::QueuedConnection);
    };
    later(QPointer<SkinImageView>(&view), [later](const QPointer<SkinImageView>& v) {
        later(v, [](const QPointer<SkinImageView>& w) { AnnounceKeyFocus(*w); });
    });
}

void AnnounceControlsGone(SkinImageView& view)
{
    if (!QAccessible::isActive() || !view.isVisible())
        return;
    QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(&view);
    for (int i = 0; surface != nullptr && i < surface->childCount(); ++i) {
        if (QAccessibleInterface* child = surface->child(i)) {
            QAccessibleEvent gone(child, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&gone);
        }
    }
}

void AnnounceControl(SkinImageView& view, const TSkinButton& control)
{
    QAccessibleInterface* child = ChildFor(view, control);
    if (child == nullptr)
        return;
    auto* own = static_cast<ControlAccessible*>(child);  // a surface has no other children
    if (own->NameChanged()) {
        QAccessibleEvent named(child, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    // One state a change: the bridge passes on only the first of several.
    for (const bool checked : {true, false}) {
        if (checked && !own->CheckedChanged())
            continue;
        QAccessible::State changed;
        if (checked)
            changed.checked = true;
        else
            changed.disabled = true;
        QAccessibleStateChangeEvent state(child, changed);
        QAccessible::updateAccessibility(&state);
    }
    if (HasValue(control)) {
        const QVariant now = child->valueInterface()->currentValue();
        if (now.isValid()) {
            QAccessibleValueChangeEvent value(child, now);
            QAccessible::updateAccessibility(&value);
        }
    }
}

} // namespace halcyrix
