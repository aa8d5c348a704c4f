/*
 * Gives controls names for assistive technology. Skinned controls are named through TSkin by their
 * skin identifiers, and plain Qt fields and lists through setAccessibleName. Each name comes
 * either from the accessible texts in the current interface language or from that language's
 * numbered captions.
 */
#include "dialogs/dialog_names.h"

#include "skin/skin.h"
#include "texts/accessible_texts.h"
#include "texts/interface_language.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

namespace halcyrix {

namespace {

constexpr int kCaptionSingleKey = 107, kCaptionMacroList = 108, kCaptionKeySequence = 109, kCaptionButton = 137,
              kCaptionRepeat = 138, kCaptionRepeatTimes = 66, kCaptionRepeatDelay = 74;

QString Text(const InterfaceLanguage& l, AccessibleText text) { return AccessibleTextIn(l.Current(), text); }

} // namespace

void NameCloseControl(TSkin& surface, const InterfaceLanguage& language)
{
    surface.SetAccessibleName("BUTTON_EXIT", Text(language, AccessibleText::Close));
}

void NameKeyDialogControls(const InterfaceLanguage& l, bool combination, QLineEdit& keyField, QLineEdit& repeatField,
                           QLineEdit& speedField)
{
    // "(Single key)" is a hint beside the field; its name goes without the brackets.
    QString name = l.Text(combination ? kCaptionSingleKey : kCaptionButton);
    // Both ASCII and full-width brackets are stripped, so "(Single key)" becomes "Single key", and
    // trimming drops spaces left at the ends.
    name.remove(QRegularExpression(QStringLiteral("[()（）]")));
    keyField.setAccessibleName(name.trimmed());
    repeatField.setAccessibleName(l.Text(kCaptionRepeat));
    speedField.setAccessibleName(l.Text(kCaptionRepeatDelay));
}

void NameManagerControls(const InterfaceLanguage& l, TSkin& s, const ManagerControls& controls)
{
    s.SetAccessibleName("BUTTON_Delay_ON_OFF", Text(l, AccessibleText::RecordDelays));
    s.SetAccessibleName("BUTTON_LoopTimes_ON_OFF", l.Text(kCaptionRepeatTimes));
    // The chosen macro's name, shown above the list, reads as what it is.
    s.SetAccessibleRole("Macro", QAccessible::StaticText);
    controls.Macros.setAccessibleName(l.Text(kCaptionMacroList));
    controls.Events.setAccessibleName(l.Text(kCaptionKeySequence));
    controls.Name.setAccessibleName(Text(l, AccessibleText::MacroName));
    // The repeat field takes the same repeat-times caption as the skin's loop-times switch.
    controls.Repeat.setAccessibleName(l.Text(kCaptionRepeatTimes));
}

} // namespace halcyrix
