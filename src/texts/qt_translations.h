#pragma once

#include "texts/caption_table.h"

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <optional>

namespace halcyrix {

// Qt's own texts (its file and colour dialogs, the buttons of its message
// boxes) in the interface language, from the translations Qt ships
// (qtbase_zh_CN, qtbase_zh_TW). Open dialogs change with the language.
// The interface language is also the default locale, which is what
// assistive technology reads as the program's language; the one before is
// restored at the end.
class QtTranslations {
public:
    QtTranslations() = default;
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // False where Qt's translation of the language is not installed; the
    // dialogs then stay English.
    bool Apply(CaptionLanguage language);

private:
    std::unique_ptr<QTranslator> installed_;
    std::optional<QLocale> localeBefore_;
};

} // namespace halcyrix
