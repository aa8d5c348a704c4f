/*
 * Keeps at most one Qt base translator installed, swapped by Apply for the chosen caption
 * language.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace halcyrix {

QtTranslations::~QtTranslations()
{
    // The translator is removed only while the application object still exists.
    if (installed_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::removeTranslator(installed_.get());
}

bool QtTranslations::Apply(CaptionLanguage language)
{
    // The old translator goes first, so a failed load below leaves Qt's own texts in use.
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
    const char* name = language == CaptionLanguage::SimplifiedChinese   ? "qtbase_zh_CN"
                       : language == CaptionLanguage::TraditionalChinese ? "qtbase_zh_TW"
                                                          : nullptr;
    // Languages without a Qt catalogue here need no translator.
    if (name == nullptr)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Installing sends every widget a LanguageChange, which Qt's dialogs
    // answer by taking the new texts.
    QCoreApplication::installTranslator(translator.get());
    installed_ = std::move(translator);
    return true;
}

} // namespace halcyrix
