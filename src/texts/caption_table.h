#pragma once

#include <array>
#include <string_view>

namespace halcyrix {

// Every text the user sees, by index, in three languages (UTF-8).
inline constexpr int kCaptionCount = 140;

enum class CaptionLanguage { English = 0, SimplifiedChinese = 1, TraditionalChinese = 2 };

using CaptionTable = std::array<std::string_view, kCaptionCount>;

const CaptionTable& CaptionTableOf(CaptionLanguage language);

// The text at `index`, empty when the index is outside the table.
std::string_view CaptionText(const CaptionTable& table, int index);

// The table for a stored Language setting: 0, 1, 2 choose directly; any other
// value follows the user's language (a Windows language identifier: Chinese
// Taiwan and Hong Kong choose Traditional, Chinese PRC Simplified).
CaptionLanguage ChooseCaptions(int language, int userLanguageId);

} // namespace halcyrix
