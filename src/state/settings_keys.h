#pragma once

#include "platform/ini_file.h"

#include <optional>
#include <string>

#include <string_view>
#include <vector>

namespace halcyrix {

inline constexpr std::string_view kSettingSection = "Setting";

enum class NumberFormat { Decimal, Hex };

// Reads a numeric key of the "Setting" section. A missing or empty key gets
// its default written back ("%04X" for hexadecimal keys); text that is not a
// number yields the default and is reported in `malformed`.
struct NumberReader {
    IniFile& file;
    std::vector<std::string>& added;
    std::vector<std::string>& malformed;
    std::vector<std::string>* notWritten = nullptr;  // missing keys whose write failed
    bool writeBack = true;

    int Read(std::string_view key, int fallback, NumberFormat format = NumberFormat::Decimal);
};

std::string FormatNumber(int value, NumberFormat format);

// Strict conversions: the whole text must be the number.
std::optional<int> ParseDecimal(std::string_view text);
// Hexadecimal digits without prefix, as the settings file holds them.
std::optional<int> ParseHexDigits(std::string_view text);

} // namespace halcyrix
