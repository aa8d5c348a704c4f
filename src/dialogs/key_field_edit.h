#pragma once

#include <QInputMethodEvent>
#include <QLineEdit>

namespace halcyrix {

// The key field of the key dialogs: it shows the key the capture took and
// nothing else. No input method or dead-key composition is offered it, so
// they cannot take the keys before the capture sees them or write their
// text into the field.
class KeyFieldEdit : public QLineEdit {
public:
    KeyFieldEdit() { setAttribute(Qt::WA_InputMethodEnabled, false); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        return query == Qt::ImEnabled ? QVariant(false) : QLineEdit::inputMethodQuery(query);
    }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override { event->ignore(); }
};

} // namespace halcyrix
