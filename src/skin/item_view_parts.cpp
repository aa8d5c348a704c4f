#include "skin/item_view_parts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace halcyrix {

namespace {

// Qt's holders of a view's scroll bars, plain widgets between the two.
bool IsScrollBarHolder(const QWidget& widget, const QAbstractItemView& view)
{
    return &widget == view.verticalScrollBar()->parentWidget() || &widget == view.horizontalScrollBar()->parentWidget();
}

bool IsItemViewPart(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    if (parent == nullptr)
        return false;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent))
        return &widget == view->viewport() || IsScrollBarHolder(widget, *view);
    // What lies in a holder: the scroll bar and any widget put beside it.
    const auto* view = qobject_cast<const QAbstractItemView*>(parent->parentWidget());
    return view != nullptr && IsScrollBarHolder(*parent, *view);
}

// An object no one is told about: events from it are dropped before they
// reach the bus.
class UnannouncedPart : public QAccessibleWidget {
public:
    explicit UnannouncedPart(QWidget* widget) : QAccessibleWidget(widget) {}
    bool isValid() const override { return false; }
};

QAccessibleInterface* ItemViewPartFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && IsItemViewPart(*widget) ? new UnannouncedPart(widget) : nullptr;
}

} // namespace

void KeepItemViewPartsUnannounced()
{
    static const bool installed = [] {
        QAccessible::installFactory(ItemViewPartFactory);
        return true;
    }();
    (void)installed;
}

} // namespace halcyrix
