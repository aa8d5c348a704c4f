#include "texts/qt_translations.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace halcyrix {
namespace {

// Qt's accessibility bridge answers a screen reader's question for the
// program's locale with the default locale: it follows the interface
// language, and goes back to what it was when the texts end.
TEST(QtTranslationsTest, TheDefaultLocaleIsTheInterfaceLanguageWhileApplied)
{
    const QString before = QLocale().name();
    {
        QtTranslations texts;
        texts.Apply(CaptionLanguage::SimplifiedChinese);
        EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
        texts.Apply(CaptionLanguage::TraditionalChinese);
        EXPECT_EQ(QLocale().name(), QStringLiteral("zh_TW"));
        texts.Apply(CaptionLanguage::English);
        EXPECT_EQ(QLocale().language(), QLocale::English);
    }
    EXPECT_EQ(QLocale().name(), before);
}

} // namespace
} // namespace halcyrix
