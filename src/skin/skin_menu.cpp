#include "skin/skin_menu.h"

#include "skin/skin.h"
#include "skin/skin_bitmap.h"
#include "skin/skin_image_view.h"

#include <QMenu>

namespace halcyrix {

namespace {

constexpr int kPopupItemHeight = 19;

} // namespace

void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control)
{
    SkinImageView* view = surface.TargetImage();
    if (view == nullptr)
        return;
    const SkinRect& r = control.MainZone.Bounds;
    // The menu wears the control's own colours: its face, its pressed face
    // for the item under the pointer, and its text colour. Every item as wide
    // as the control less 19 pixels, and 19 pixels high.
    const int x = r.Left + 6, y = (r.Top + r.Bottom) / 2;
    const auto css = [](SkinColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)).name(); };
    const QString face = css(PixelAt(surface.NormalImage(), x, y));
    const QString pressed = css(PixelAt(surface.DownImage(), x, y));
    const QString text = css(control.TextColour);
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; color: %3; border: 1px solid %2; }"
                                      "QMenu::item { min-width: %4px; height: %5px; padding: 0px 8px; margin: 0px; }"
                                      "QMenu::item:selected { background: %2; }"
                                      "QMenu::separator { height: 1px; background: %2; }")
                           .arg(face, pressed, text)
                           .arg(std::max(r.Width() - 19, 1))
                           .arg(kPopupItemHeight));
    // Opened without a nested event loop: the choice arrives as the item's signal.
    menu.popup(view->mapToGlobal(QPoint(r.Left + 1, r.Bottom)));
}

} // namespace halcyrix
