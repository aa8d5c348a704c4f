/*
 * Builds the event list's edit menu once, naming each action and submenu after its item so that
 * Item can find it and the chosen callback receives that name. ApplyCaptions later sets the
 * visible texts from caption indices, and Open only switches visibility before the popup.
 */
#include "dialogs/event_edit_menu.h"

#include "dialogs/event_rows.h"

#include <string>
#include <utility>

namespace halcyrix {

namespace {

// At 38 rows the recording and mouse items show; at 39 they hide.
constexpr int kMenuLimitRows = 39;  // from here on the menu only deletes

} // namespace

EventEditMenu::EventEditMenu(std::function<void(const QString& item)> chosen) : chosen_(std::move(chosen))
{
    const auto add = [this](QMenu& menu, const QString& name) {
        QAction* action = menu.addAction(name);
        action->setObjectName(name);
        // The lambda keeps its own copy of name, so each action reports its own item; the
        // connection ends with menu_.
        QObject::connect(action, &QAction::triggered, &menu_, [this, name] { chosen_(name); });
        return action;
    };
    add(menu_, QStringLiteral("StartRecordBefore"));
    add(menu_, QStringLiteral("StartRecordAfter"));
    // Open never shows it again; the same holds for EditDelay.
    add(menu_, QStringLiteral("InsertDelay"))->setVisible(false);
    QMenu* mouse = menu_.addMenu(QStringLiteral("InsertMouseEvent"));  // owned by the menu
    mouse->menuAction()->setObjectName(QStringLiteral("InsertMouseEvent"));
    for (const MouseButtonCode& b : kMouseButtons) {
        QMenu* sub = mouse->addMenu(QString::fromLatin1(b.Item));
        sub->menuAction()->setObjectName(QString::fromLatin1(b.Item));
        // Gives names such as LeftDown and LeftClick, which ApplyCaptions rebuilds the same way
        // from the button's item and the action.
        for (const char* action : {"Down", "Up", "Click"})
            add(*sub, QString::fromLatin1(b.Item) + QString::fromLatin1(action));
    }
    add(menu_, QStringLiteral("EditDelay"))->setVisible(false);
    add(menu_, QStringLiteral("Delete"));
}

QAction* EventEditMenu::Item(std::string_view name) const
{
    // findChild searches recursively, so it reaches the actions inside the button submenus; the
    // size is passed because a string_view need not end in a null.
    return menu_.findChild<QAction*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void EventEditMenu::ApplyCaptions(const std::function<QString(int index)>& caption)
{
    const std::pair<const char*, int> captions[] = {{"StartRecordBefore", 123}, {"StartRecordAfter", 124},
                                                    {"InsertDelay", 125},       {"InsertMouseEvent", 126},
                                                    {"EditDelay", 127},         {"Delete", 128}};
    for (const auto& [name, index] : captions)
        Item(name)->setText(caption(index));
    for (const MouseButtonCode& b : kMouseButtons) {
        Item(b.Item)->setText(caption(b.Caption));
        const std::pair<const char*, int> actions[] = {{"Down", 134}, {"Up", 135}, {"Click", 136}};
        for (const auto& [action, index] : actions)
            Item(std::string(b.Item) + action)->setText(caption(index));
    }
}

void EventEditMenu::Open(const QPoint& position, int rows)
{
    const bool room = rows < kMenuLimitRows;
    for (const char* item : {"StartRecordBefore", "StartRecordAfter", "InsertMouseEvent"})
        Item(item)->setVisible(room);
    menu_.popup(position);
}

} // namespace halcyrix
