/*
 * Builds and places the macro manager's event rows, telling mouse buttons from keys by looking the
 * code up in kMouseButtons.
 */
#include "dialogs/event_rows.h"

#include "dialogs/event_icons.h"

#include <QListWidget>

namespace halcyrix {

const MouseButtonCode* MouseButtonOfCode(int code)
{
    for (const MouseButtonCode& b : kMouseButtons) {
        if (b.Code == code)
            return &b;
    }
    return nullptr;
}

QListWidgetItem* MakeEventRow(const QString& name, int code, bool press)
{
    const bool mouse = MouseButtonOfCode(code) != nullptr;
    const EventIcon icon = mouse ? (press ? EventIcon::MousePress : EventIcon::MouseRelease)
                                 : (press ? EventIcon::KeyPress : EventIcon::KeyRelease);
    auto* item = new QListWidgetItem(EventIconOf(icon), name);  // owned by the list it is put in
    // For example a press of code 135 stores 135 | 0x100 = 391; a release stores 135 alone.
    item->setData(Qt::UserRole, code | (press ? kPressBit : 0));
    return item;
}

void InsertEventRow(QListWidget& list, int index, QListWidgetItem* item)
{
    // An index equal to the count also appends, the same as inserting at the end.
    if (index < 0 || index >= list.count())
        list.addItem(item);
    else
        list.insertItem(index, item);
}

} // namespace halcyrix
