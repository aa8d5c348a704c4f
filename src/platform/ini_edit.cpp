#include "platform/ini_edit.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace halcyrix {

namespace {

struct Line {
    std::size_t begin;  // first byte of the line
    std::size_t end;    // one past its last byte, before the line break
    std::size_t next;   // first byte of the following line
};

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        if (end > pos && text[end - 1] == '\r')
            --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The section a header line opens, if it is one.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line; comments and other lines have none.
std::optional<std::string_view> KeyOf(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, equals));
}

} // namespace

std::string SetIniKey(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view eol = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::vector<Line> lines = SplitLines(text);
    const auto lineText = [&](const Line& l) { return text.substr(l.begin, l.end - l.begin); };

    std::optional<std::size_t> header;          // line index of the section's header
    std::optional<std::size_t> lastNonBlank;    // last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view l = lineText(lines[i]);
        if (const auto name = SectionOf(l)) {
            if (header)
                break;  // the section ended
            if (SameName(*name, section)) {
                header = i;
                lastNonBlank = i;
            }
            continue;
        }
        if (!header)
            continue;
        if (!Trim(l).empty())
            lastNonBlank = i;
        if (const auto k = KeyOf(l); k && SameName(*k, key)) {
            // Replace the value, keeping the line's own spelling of the key.
            const std::size_t equals = l.find('=');
            std::string result(text.substr(0, lines[i].begin));
            result.append(l.substr(0, equals + 1)).append(value);
            result.append(text.substr(lines[i].end));
            return result;
        }
    }

    const std::string entry = std::string(key) + "=" + std::string(value);
    if (header) {
        const Line& after = lines[*lastNonBlank];
        std::string result(text.substr(0, after.next));
        if (after.next == after.end)  // the last line of the text had no line break
            result.append(eol);
        result.append(entry).append(eol).append(text.substr(after.next));
        return result;
    }
    std::string result(text);
    if (!result.empty() && result.back() != '\n')
        result.append(eol);
    result.append("[").append(section).append("]").append(eol).append(entry).append(eol);
    return result;
}

} // namespace halcyrix
