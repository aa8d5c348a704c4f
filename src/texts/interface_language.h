#pragma once

#include "texts/caption_table.h"

#include <QLocale>
#include <QString>

namespace halcyrix {

// The language identifier the desktop's locale stands for, in the numbering
// the Language setting's automatic choice uses: Traditional Chinese (Taiwan,
// Hong Kong, Macao, or the Traditional script) 0x0404, Simplified Chinese
// (China, Singapore, or the Simplified script) 0x0804, anything else English 0x0409.
int UserLanguageId(const QLocale& locale);

// The interface's current caption table.
class InterfaceLanguage {
public:
    // Chooses the table from the stored setting, or from `locale` when the
    // setting names none.
    InterfaceLanguage(int languageSetting, const QLocale& locale);

    CaptionLanguage Current() const { return current_; }
    void Set(CaptionLanguage language) { current_ = language; }

    // The text at `index` in the current table; empty outside the table.
    QString Text(int index) const { return TextIn(current_, index); }
    static QString TextIn(CaptionLanguage language, int index);

private:
    CaptionLanguage current_;
};

} // namespace halcyrix
