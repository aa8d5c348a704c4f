#include "dialogs/macro_name_validator.h"

#include "macros/macro_library.h"
#include "platform/name_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace halcyrix {

namespace {

// The longest start of `text` within `units` units that ends between two
// graphemes (so an emoji, a flag or a letter with its accent stays whole).
QString GraphemePrefix(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0 && next <= units; next = graphemes.toNextBoundary())
        end = next;
    return text.left(end);
}

} // namespace

MacroNameValidator::MacroNameValidator(std::function<void()> stripped, QObject* parent)
    : QValidator(parent), stripped_(std::move(stripped))
{
}

QString MacroNameValidator::Fitted(const QString& text)
{
    const std::u16string printable = PrintableName(text.toStdU16String());
    return GraphemePrefix(QString::fromStdU16String(printable), static_cast<qsizetype>(kMacroNameUnits));
}

QValidator::State MacroNameValidator::validate(QString& input, int& pos) const
{
    const std::u16string typed = input.toStdU16String();
    const bool controls = std::any_of(typed.begin(), typed.end(), IsControlCharacter);
    const QString fitted = Fitted(input);
    if (fitted != input) {
        input = fitted;
        pos = std::min(pos, static_cast<int>(input.size()));
    }
    if (controls && stripped_)
        stripped_();
    return Acceptable;
}

} // namespace halcyrix
