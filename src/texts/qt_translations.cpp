/*
 * Switches Qt's default locale and its bundled base translations to the interface language, and
 * undoes both on destruction. Apply may be called repeatedly: each call first removes the
 * translator installed before, while the locale from before the first call is kept for the
 * destructor to restore.
 */
#include "texts/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace halcyrix {

namespace {

QLocale LocaleOf(CaptionLanguage language)
{
    switch (language) {
    case CaptionLanguage::SimplifiedChinese: return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case CaptionLanguage::TraditionalChinese: return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    default: break;
    }
    // The desktop's own English where it has one.
    const QLocale system = QLocale::system();
    // Any language other than the two Chinese ones gets English; a system locale that is not
    // English gives US English.
    return system.language() == QLocale::English ? system : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

QtTranslations::~QtTranslations()
{
    if (localeBefore_)
        QLocale::setDefault(*localeBefore_);
    if (installed_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::removeTranslator(installed_.get());
}

bool QtTranslations::Apply(CaptionLanguage language)
{
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
    // Saved only on the first Apply, so later switches do not overwrite the locale to restore.
    if (!localeBefore_)
        localeBefore_ = QLocale();
    QLocale::setDefault(LocaleOf(language));
    const char* name = language == CaptionLanguage::SimplifiedChinese   ? "qtbase_zh_CN"
                       : language == CaptionLanguage::TraditionalChinese ? "qtbase_zh_TW"
                                                          : nullptr;
    // English needs no translator; the earlier one has already been removed above.
    if (name == nullptr)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // When loading fails, the default locale has still changed and no translator remains
    // installed.
    if (!translator->load(QLatin1String(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Installing sends every widget a LanguageChange, which Qt's dialogs
    // answer by taking the new texts.
    QCoreApplication::installTranslator(translator.get());
    // Kept here so the translator lives while it is installed and can be removed by a later Apply
    // or the destructor.
    installed_ = std::move(translator);
    return true;
}

} // namespace halcyrix
