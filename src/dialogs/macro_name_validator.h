#pragma once

#include <QValidator>

#include <functional>

namespace halcyrix {

// Keeps a name being typed or pasted to what the macro file can hold: no
// control characters (a pasted line break, tab or NUL), no half characters,
// and at most 15 UTF-16 units cut at the end of a whole character as the
// text's grapheme boundaries have it. `stripped` hears each time control
// characters were left out, so the user can be told.
class MacroNameValidator : public QValidator {
public:
    MacroNameValidator(std::function<void()> stripped, QObject* parent);

    State validate(QString& input, int& pos) const override;

    // What the validator makes of a text, for callers and tests alike.
    static QString Fitted(const QString& text);

private:
    std::function<void()> stripped_;
};

} // namespace halcyrix
