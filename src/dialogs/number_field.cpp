/*
 * Gives the form's small skin fields their look, and makes a number field that takes digits only
 * and pulls any number outside its range back to the nearer end on each text change.
 */
#include "dialogs/number_field.h"

#include <QRegularExpressionValidator>

namespace halcyrix {

void SetUpSkinField(QLineEdit& field)
{
    field.setAlignment(Qt::AlignCenter);
    field.setFrame(false);
    field.setMaxLength(3);
    field.setContextMenuPolicy(Qt::NoContextMenu);  // no clipboard commands
    field.setReadOnly(true);
}

NumberField::NumberField(int min, int max) : min_(min), max_(max)
{
    SetUpSkinField(*this);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // Clamp's own setText fires textChanged again, but that value is already in range, so it stops
    // there.
    connect(this, &QLineEdit::textChanged, this, [this] { Clamp(); });
}

void NumberField::SetRange(int min, int max)
{
    // The current text is not clamped to the new range until it next changes.
    min_ = min;
    max_ = max;
}

void NumberField::Clamp()
{
    bool number = false;
    const int value = text().toInt(&number);
    if (!number)
        return;  // an empty field counts as the minimum and stays empty
    // With range 1 to 50, typing 75 leaves "50".
    if (value < min_)
        setText(QString::number(min_));
    else if (value > max_)
        setText(QString::number(max_));
}

} // namespace halcyrix
