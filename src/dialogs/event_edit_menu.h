#pragma once

#include <QMenu>

#include <functional>
#include <string_view>

namespace halcyrix {

// The event list's edit menu: a recording before or after the chosen row,
// mouse events inserted before it, and Delete. Each item is named for what
// it does ("StartRecordAfter", "LeftClick"), and a chosen item is told by
// that name.
class EventEditMenu {
public:
    explicit EventEditMenu(std::function<void(const QString& item)> chosen);

    QMenu& Menu() { return menu_; }
    QAction* Item(std::string_view name) const;
    void ApplyCaptions(const std::function<QString(int index)>& caption);
    // Opens at `position` (global) over a list of `rows` rows; from 39 rows
    // on it only deletes.
    void Open(const QPoint& position, int rows);

private:
    QMenu menu_;
    std::function<void(const QString&)> chosen_;
};

} // namespace halcyrix
