#pragma once

class QLineEdit;
class QListWidget;

namespace halcyrix {

class InterfaceLanguage;
class TSkin;

// The names assistive technology hears for the open dialog's picture
// controls and for the native fields and lists placed over its skin, in the
// interface language: the caption beside them where one fits, otherwise a
// short text of their own.

// The Close control, which every dialog has.
void NameCloseControl(TSkin& surface, const InterfaceLanguage& language);

void NameKeyDialogControls(const InterfaceLanguage& language, bool combination, QLineEdit& keyField,
                           QLineEdit& repeatField, QLineEdit& speedField);

struct ManagerControls {
    QListWidget& Macros;
    QListWidget& Events;
    QLineEdit& Name;
    QLineEdit& Repeat;
};
void NameManagerControls(const InterfaceLanguage& language, TSkin& surface, const ManagerControls& controls);

} // namespace halcyrix
