#pragma once

namespace halcyrix {

class InterfaceLanguage;
class TFormSetup;

// Gives the open dialog's picture controls, and the native fields and lists
// placed over its skin, the names assistive technology hears, in the
// interface language: the caption beside them where one fits, otherwise a
// short text of their own.
void NameDialogControls(TFormSetup& dialog, const InterfaceLanguage& language);

} // namespace halcyrix
