/*
 * Holds the accessible names in three languages and returns one as a QString, looked up by
 * language and by AccessibleText.
 */
#include "texts/accessible_texts.h"

#include <array>
#include <string_view>

namespace halcyrix {

namespace {

// Count sizes each row, and lookup is by position, so every row must list its texts in the enum's
// order.
constexpr std::size_t kCount = static_cast<std::size_t>(AccessibleText::Count);
using Texts = std::array<std::string_view, kCount>;

// By AccessibleText, in the order of CaptionLanguage.
constexpr std::array<Texts, 3> kTexts{{
    {"Minimise", "Close", "Help", "Website", "New profile", "Battery", "charging", "Low battery warning", "Record delays",
     "Macro name", "Use CPI level", "Steady light",
     "Language: %1", "CPI level %1: %2", "Profile written to the mouse", "CPI level %1 now in use",
     "Breathing speed", "Breathing light", "red", "orange", "yellow", "green", "cyan", "blue", "purple", "magenta",
     "white", "grey", "black"},
    {"最小化", "关闭", "帮助", "网站", "新建配置", "电池", "正在充电", "低电量提醒", "记录延时", "宏名称", "使用 CPI 档位",
     "常亮", "语言：%1", "CPI 档位 %1：%2", "配置已写入鼠标", "现在使用 CPI 档位 %1", "呼吸速度",
     "呼吸灯", "红色", "橙色", "黄色", "绿色", "青色", "蓝色", "紫色", "品红色", "白色", "灰色", "黑色"},
    {"最小化", "關閉", "說明", "網站", "新增設定", "電池", "正在充電", "低電量提醒", "記錄延遲", "巨集名稱", "使用 CPI 檔位",
     "恆亮", "語言：%1", "CPI 檔位 %1：%2", "設定檔已寫入滑鼠", "現在使用 CPI 檔位 %1", "呼吸速度",
     "呼吸燈", "紅色", "橙色", "黃色", "綠色", "青色", "藍色", "紫色", "洋紅色", "白色", "灰色", "黑色"},
}};

} // namespace

QString AccessibleTextIn(CaptionLanguage language, AccessibleText text)
{
    const auto l = static_cast<std::size_t>(language);
    const auto t = static_cast<std::size_t>(text);
    // A language or text value outside the tables, such as a language cast from 3, gives an empty
    // string.
    if (l >= kTexts.size() || t >= kCount)
        return {};
    const std::string_view s = kTexts[l][t];
    // The size is passed explicitly because the data of a string_view need not end in a null
    // character.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace halcyrix
