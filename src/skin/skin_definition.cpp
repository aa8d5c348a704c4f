/*
 * Builds a SkinDefinition from a skin's INI text: the five image names and the start position from
 * the SCREEN section, and one ControlLine for each BUTTONPOS value that parses. Reading a file and
 * parsing text both go through FromIni, so either way gives the same result. Numbers are read by
 * ScanInt, which follows one scanf "%d" but refuses anything outside int, and coordinates beyond
 * ±kMaxSkinCoordinate are rejected.
 */
#include "skin/skin_definition.h"

#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace halcyrix {

namespace {

// One "%d": blanks, optional sign, digits. Advances `text` past it.
std::optional<int> ScanInt(std::string_view& text)
{
    // The same blanks that isspace accepts in the C locale.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\v' || text[i] == '\f'))
        ++i;
    text.remove_prefix(i);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The limit allows one more when negative, so "-2147483648" gives INT_MIN while "2147483648"
    // fails.
    if (end == text.data() || ec != std::errc() || value > 2147483647LL + (negative ? 1 : 0))
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return static_cast<int>(negative ? -value : value);
}

bool InRange(int value) { return value >= -kMaxSkinCoordinate && value <= kMaxSkinCoordinate; }

SkinDefinition FromIni(const IniFile& ini)
{
    SkinDefinition d;
    d.Normal = ini.ReadString("SCREEN", "Normal");
    d.Over = ini.ReadString("SCREEN", "Over");
    d.Down = ini.ReadString("SCREEN", "Down");
    d.Disable = ini.ReadString("SCREEN", "Disable");
    d.Mask = ini.ReadString("SCREEN", "Mask");
    // "%d,%d", without sscanf's undefined behaviour on numbers out of range.
    const std::string start = ini.ReadString("SCREEN", "StartPosi");
    std::string_view rest = start;
    const auto x = ScanInt(rest);
    // The comma must follow x directly, as a literal in a scanf format does. Text after y is
    // ignored. On any failure StartPoint keeps {-1, -1}.
    if (x && !rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
        const auto y = ScanInt(rest);
        if (y && InRange(*x) && InRange(*y))
            d.StartPoint = {*x, *y};
    }
    // Keys are ignored; section order becomes Controls order.
    for (const auto& [key, value] : ini.SectionEntries("BUTTONPOS")) {
        if (auto line = ParseControlLine(value))
            d.Controls.push_back(std::move(*line));
    }
    return d;
}

} // namespace

std::optional<ControlLine> ParseControlLine(std::string_view text)
{
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    // A line with no comma at all has no numbers and is rejected.
    if (name.empty() || name.size() > kMaxControlNameLength || comma == std::string_view::npos)
        return std::nullopt;
    // The comma stays so that the loop, which expects a comma before each field, reads the first
    // number.
    text.remove_prefix(comma);

    int fields[12];
    int count = 0;
    while (count < 12 && !text.empty() && text.front() == ',') {
        text.remove_prefix(1);
        const auto value = ScanInt(text);
        // The fields read so far are kept: "Play,10,20,30,40,x" stops at "x" with four fields and
        // is accepted.
        if (!value)
            break;
        fields[count++] = *value;
    }
    if (count < 4 || fields[2] <= 0 || fields[3] <= 0)
        return std::nullopt;
    if (!std::all_of(fields, fields + count, InRange))
        return std::nullopt;

    ControlLine line;
    line.Name = std::string(name);
    int* targets[] = {&line.X, &line.Y, &line.W, &line.H, &line.Cx, &line.Cy,
                      &line.Outer, &line.Inner, &line.Sx, &line.Sy, &line.Ex, &line.Ey};
    // Fields that were not read keep their defaults, so ring and arc values stay -1.
    for (int i = 0; i < count; ++i)
        *targets[i] = fields[i];
    return line;
}

SkinDefinition ReadSkinDefinition(const std::filesystem::path& file) { return FromIni(IniFile(file)); }

SkinDefinition ParseSkinDefinition(std::string_view text) { return FromIni(IniFile::FromText(text)); }

} // namespace halcyrix
