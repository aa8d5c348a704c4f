#include "dialogs/dialog_names.h"

#include "dialogs/setup_dialog.h"
#include "skin/skin.h"
#include "texts/accessible_texts.h"
#include "texts/interface_language.h"

#include <QRegularExpression>

namespace halcyrix {

namespace {

constexpr int kCaptionSingleKey = 107, kCaptionMacroList = 108, kCaptionKeySequence = 109, kCaptionButton = 137,
              kCaptionRepeat = 138, kCaptionRepeatTimes = 66, kCaptionRepeatDelay = 74;

QString Text(const InterfaceLanguage& l, AccessibleText text) { return AccessibleTextIn(l.Current(), text); }

void NameManager(TFormSetup& d, TSkin& s, const InterfaceLanguage& l)
{
    s.SetAccessibleName("BUTTON_Delay_ON_OFF", Text(l, AccessibleText::RecordDelays));
    s.SetAccessibleName("BUTTON_LoopTimes_ON_OFF", l.Text(kCaptionRepeatTimes));
    // The chosen macro's name, shown above the list, reads as what it is.
    s.SetAccessibleRole("Macro", QAccessible::StaticText);
    d.MacroList().setAccessibleName(l.Text(kCaptionMacroList));
    d.EventList().setAccessibleName(l.Text(kCaptionKeySequence));
    d.NameEditor().setAccessibleName(Text(l, AccessibleText::MacroName));
    d.RepeatField().setAccessibleName(l.Text(kCaptionRepeatTimes));
}

void NameKeyDialog(TFormSetup& d, const InterfaceLanguage& l)
{
    // "(Single key)" is a hint beside the field; its name goes without the brackets.
    QString name = l.Text(d.Kind() == TFormSetup::ComboKey ? kCaptionSingleKey : kCaptionButton);
    name.remove(QRegularExpression(QStringLiteral("[()（）]")));
    d.KeyField().setAccessibleName(name.trimmed());
    d.RepeatField().setAccessibleName(l.Text(kCaptionRepeat));
    d.SpeedField().setAccessibleName(l.Text(kCaptionRepeatDelay));
}

} // namespace

void NameDialogControls(TFormSetup& dialog, const InterfaceLanguage& language)
{
    TSkin* surface = dialog.Surface();
    if (surface == nullptr)
        return;
    surface->SetAccessibleName("BUTTON_EXIT", Text(language, AccessibleText::Close));
    if (dialog.Kind() == TFormSetup::MacroManager)
        NameManager(dialog, *surface, language);
    else
        NameKeyDialog(dialog, language);
}

} // namespace halcyrix
