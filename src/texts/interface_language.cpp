/*
 * Maps the desktop locale to a language identifier and, together with the stored setting, picks
 * the interface's caption table.
 */
#include "texts/interface_language.h"

namespace halcyrix {

int UserLanguageId(const QLocale& locale)
{
    constexpr int kChineseTaiwan = 0x0404, kChinesePrc = 0x0804, kEnglishUs = 0x0409;
    if (locale.language() != QLocale::Chinese)
        return kEnglishUs;
    // An explicit script decides before the territory; only a Chinese locale without a script is
    // judged by its territory, so Chinese in Macao gives 0x0404.
    if (locale.script() == QLocale::TraditionalChineseScript)
        return kChineseTaiwan;
    if (locale.script() == QLocale::SimplifiedChineseScript)
        return kChinesePrc;
    switch (locale.territory()) {
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macao:
        return kChineseTaiwan;
    default:
        return kChinesePrc;
    }
}

InterfaceLanguage::InterfaceLanguage(int languageSetting, const QLocale& locale)
    : current_(ChooseCaptions(languageSetting, UserLanguageId(locale)))
{
}

QString InterfaceLanguage::TextIn(CaptionLanguage language, int index)
{
    const std::string_view text = CaptionText(CaptionTableOf(language), index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace halcyrix
