#include "skin/skin_menu.h"

#include "skin/skin.h"
#include "skin/skin_image_view.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <vector>

namespace halcyrix {

namespace {

constexpr int kPopupItemHeight = 19;
constexpr int kPopupWidthLess = 19;
constexpr int kTextPadding = 8;  // on each side of an item's text
constexpr int kArrowRoom = 12;   // where a submenu's item draws its arrow

// An item whose text was cut to fit, and its whole text to put back.
struct CutText {
    QPointer<QAction> Action;
    QString Whole, Shown;
};

// Cuts every text of `menu` and its submenus that does not fit an item
// `itemWidth` wide; the whole text becomes the item's tooltip.
void FitTexts(QMenu& menu, int itemWidth, std::vector<CutText>& cut)
{
    const QFontMetrics metrics(menu.font());
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        QMenu* sub = QMenu::menuInAction(action);
        const int room = std::max(itemWidth - 2 * kTextPadding - (sub != nullptr ? kArrowRoom : 0), 0);
        const QString whole = action->text();
        const QString shown = metrics.elidedText(whole, Qt::ElideRight, room);
        if (shown != whole) {
            action->setText(shown);
            action->setToolTip(whole);
            menu.setToolTipsVisible(true);
            cut.push_back({action, whole, shown});
        }
        if (sub != nullptr)
            FitTexts(*sub, itemWidth, cut);
    }
}

// Puts the whole texts back, except where someone gave an item a new text
// meanwhile.
void RestoreTexts(const std::vector<CutText>& cut)
{
    for (const CutText& c : cut) {
        if (c.Action.isNull() || c.Action->text() != c.Shown)
            continue;
        c.Action->setText(c.Whole);
        c.Action->setToolTip({});
    }
}

int PopupItemWidth(int controlWidth) { return std::max(controlWidth - kPopupWidthLess, 1); }

} // namespace

void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control, std::function<void()> closed)
{
    SkinImageView* view = surface.TargetImage();
    if (view == nullptr) {
        if (closed)
            closed();
        return;
    }
    const SkinRect& r = control.MainZone.Bounds;
    const int itemWidth = PopupItemWidth(r.Width());
    // The menu wears the control's own colours: its face, its pressed face
    // for the item under the pointer, and its text colour. The item's width
    // is its text's plus the padding on both sides.
    const SkinPoint at = ToDevice(SkinPoint{r.Left + 6, (r.Top + r.Bottom) / 2}, surface.Ratio());
    const QString face = QColorOf(surface.LookPixel(Look::Normal, at.X, at.Y)).name();
    const QString pressed = QColorOf(surface.LookPixel(Look::Down, at.X, at.Y)).name();
    const QString text = QColorOf(control.TextColour).name();
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: %1; color: %3; border: 1px solid %2; }"
                       "QMenu::item { width: %4px; height: %5px; padding: 0px %6px; margin: 0px; }"
                       "QMenu::item:selected { background: %2; }"
                       "QMenu::separator { height: 1px; background: %2; }")
            .arg(face, pressed, text)
            .arg(std::max(itemWidth - 2 * kTextPadding, 0))
            .arg(kPopupItemHeight)
            .arg(kTextPadding));
    auto cut = std::make_shared<std::vector<CutText>>();
    FitTexts(menu, itemWidth, *cut);

    // An item chosen without a click or a key (a screen reader's press)
    // closes the menu too, before the item's own handler runs; the menu
    // hears of choices in its submenus as well.
    const QMetaObject::Connection chosen = QObject::connect(&menu, &QMenu::triggered, &menu, [&menu] { menu.hide(); });
    // What follows the menu's end: its texts whole again, the surface
    // without the hover and press it had when the menu opened, then the
    // caller's own steps. The menu hides before the chosen item's signal.
    const QPointer<TSkin> opener(&surface);
    const auto finish = [cut, chosen, opener, closed = std::move(closed)] {
        QObject::disconnect(chosen);
        RestoreTexts(*cut);
        if (!opener.isNull())
            opener->MouseLeave();
        if (closed)
            closed();
    };
    const QMetaObject::Connection ending =
        QObject::connect(&menu, &QMenu::aboutToHide, &menu, finish, Qt::SingleShotConnection);
    // Opened without a nested event loop: the choice arrives as the item's signal.
    menu.popup(view->mapToGlobal(QPoint(r.Left + 1, r.Bottom)));
    if (!menu.isVisible() && QObject::disconnect(ending))
        finish();
}

} // namespace halcyrix
