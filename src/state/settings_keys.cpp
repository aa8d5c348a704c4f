#include "state/settings_keys.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace halcyrix {

std::optional<int> ParseDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> ParseHexDigits(std::string_view text)
{
    // The value is read as "0x" + text, a C-style hexadecimal number of 32
    // bits, so a text that already carries a prefix or a sign is malformed.
    // Leading zeros add nothing to the value, however many there are.
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    std::uint32_t value = 0;
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string FormatNumber(int value, NumberFormat format)
{
    if (format == NumberFormat::Decimal)
        return std::to_string(value);
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

int NumberReader::Read(std::string_view key, int fallback, NumberFormat format)
{
    const std::string text = file.ReadString(kSettingSection, key);
    if (text.empty()) {
        if (writeBack) {
            if (file.WriteString(kSettingSection, key, FormatNumber(fallback, format)))
                added.emplace_back(key);
            else if (notWritten != nullptr)
                notWritten->emplace_back(key);
        }
        return fallback;
    }
    const auto value = format == NumberFormat::Hex ? ParseHexDigits(text) : ParseDecimal(text);
    if (!value) {
        malformed.emplace_back(key);
        return fallback;
    }
    return *value;
}

} // namespace halcyrix
