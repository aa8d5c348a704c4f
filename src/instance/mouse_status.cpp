/*
 * Turns a MouseStatus into a length-prefixed record of key=value lines and back.
 * EncodeStatusRecord clamps each number and turns control characters in the name into spaces.
 * StatusRecordSize finds where a record ends in a byte stream. ParseStatusRecord checks that
 * framing, splits the lines and hands each known key to Take, which checks the value with NumberIn
 * or IsCleanText. Unknown keys are skipped, but each of the nine known keys must appear exactly
 * once.
 */
#include "instance/mouse_status.h"

#include "profiles/profile_record.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace halcyrix {

namespace {

// A key's position here is the index Take switches on, so this order must match its cases.
constexpr std::array<std::string_view, 9> kKeys{"connected", "percentage", "low", "charging", "profile",
                                                "profile_name", "cpi_level", "cpi", "cpi_reported"};
// No CPI a level can be set to comes near.
constexpr int kMaxCpi = 100000;

// Accepts only canonical decimals within [min, max]: "-1" and "42" pass, while "042", "+5", " 5"
// and "5x" fail. The six-digit cap keeps from_chars far from int overflow and still admits
// kMaxCpi.
std::optional<int> NumberIn(std::string_view text, int min, int max)
{
    int value = 0;
    const bool negative = !text.empty() && text.front() == '-';
    // Only plain decimals: no '+', no leading zeros but "0", no spaces.
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') || digits.size() > 6)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

// True only when the bytes decode as UTF-8 without error and no decoded character is a control
// character.
bool IsCleanText(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError()
        && std::none_of(decoded.begin(), decoded.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Swaps control characters for spaces one for one, so a name can never break a line of the record.
std::string CleanName(const std::string& name)
{
    QString text = QString::fromStdString(name);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text.toStdString();
}

// Sets the field of `key` from `value`; false when the value is out of range.
bool Take(MouseStatus& s, std::size_t key, std::string_view value)
{
    const auto flag = [&](bool& field) {
        const auto v = NumberIn(value, 0, 1);
        // A rejected value leaves the field false; only the return value reports the failure.
        field = v == 1;
        return v.has_value();
    };
    const auto number = [&](int& field, int min, int max) {
        const auto v = NumberIn(value, min, max);
        // A rejected value leaves the field unchanged.
        field = v.value_or(field);
        return v.has_value();
    };
    switch (key) {
    case 0: return flag(s.Connected);
    case 1: return number(s.Percentage, -1, 100);
    case 2: return flag(s.Low);
    case 3: return flag(s.Charging);
    case 4: {
        const bool ok = number(s.Profile, 1, kProfileCount);
        // The record counts profiles from 1, so "3" becomes index 2. On a false return the caller
        // discards the whole status, whatever this decrement left.
        --s.Profile;
        return ok;
    }
    case 5:
        // Stored before it is checked; a false return makes ParseStatusRecord drop the record, so
        // an unclean name never reaches a returned status.
        s.ProfileName = std::string(value);
        return IsCleanText(value);
    case 6: {
        // Level 0 on the wire means unknown and becomes -1; levels 1 to kCpiLevelCount become
        // indexes 0 to kCpiLevelCount - 1.
        const bool ok = number(s.CpiLevel, 0, kCpiLevelCount);
        --s.CpiLevel;
        return ok;
    }
    case 7: return number(s.Cpi, 0, kMaxCpi);
    case 8: return flag(s.CpiReported);
    default: return true;
    }
}

} // namespace

QByteArray EncodeStatusRecord(const MouseStatus& status)
{
    const auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    // Each number is clamped to the range Take checks. Profile and level go out one-based, so
    // Profile 0 is written "profile=1" and CpiLevel -1 is written "cpi_level=0".
    const std::string body = "connected=" + b(status.Connected) + "\npercentage="
        + std::to_string(std::clamp(status.Percentage, -1, 100)) + "\nlow=" + b(status.Low) + "\ncharging="
        + b(status.Charging) + "\nprofile=" + std::to_string(std::clamp(status.Profile, 0, kProfileCount - 1) + 1)
        + "\nprofile_name=" + CleanName(status.ProfileName) + "\ncpi_level="
        + std::to_string(std::clamp(status.CpiLevel, -1, kCpiLevelCount - 1) + 1)
        + "\ncpi=" + std::to_string(std::clamp(status.Cpi, 0, kMaxCpi)) + "\ncpi_reported=" + b(status.CpiReported)
        + "\n";
    // A name is at most 20 UTF-16 units, 60 bytes of UTF-8: the record stays
    // far below the limit.
    QByteArray bytes;
    // The length goes first, low byte then high, as StatusRecordSize reads it.
    bytes.append(static_cast<char>(body.size() & 0xFF));
    bytes.append(static_cast<char>(body.size() >> 8));
    bytes.append(body.data(), static_cast<qsizetype>(body.size()));
    return bytes;
}

int StatusRecordSize(QByteArrayView received)
{
    if (received.size() < kStatusRecordLengthSize)
        return 0;
    const int length = static_cast<std::uint8_t>(received[0]) | (static_cast<std::uint8_t>(received[1]) << 8);
    // A bad length is refused as soon as its two bytes arrive, without waiting for the body: 0x00
    // 0x02 announces 512 and passes, while 0x01 0x02 announces 513 and gives -1.
    if (length < 1 || length > kMaxStatusRecordSize)
        return -1;
    // The size includes the two-byte prefix: 0x05 0x00 followed by 3 bytes gives 0, and followed
    // by 5 bytes gives 7.
    return received.size() >= kStatusRecordLengthSize + length ? kStatusRecordLengthSize + length : 0;
}

std::optional<MouseStatus> ParseStatusRecord(QByteArrayView record)
{
    const int size = StatusRecordSize(record);
    // The view must hold exactly one record, so both extra bytes and missing bytes refuse it.
    if (size <= 0 || size != record.size())
        return std::nullopt;
    std::string_view body(record.data() + kStatusRecordLengthSize,
                          static_cast<std::size_t>(record.size() - kStatusRecordLengthSize));
    // A length of at least 1 guarantees a last byte. Requiring it to be a newline means every line
    // is terminated, so each find below succeeds.
    if (body.back() != '\n')
        return std::nullopt;
    MouseStatus status;
    std::array<bool, kKeys.size()> seen{};
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        // A line without '=', or with an empty key (an empty line from "\n\n" included), refuses
        // the record.
        if (equals == std::string_view::npos || equals == 0)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const auto known = std::find(kKeys.begin(), kKeys.end(), key);
        const auto index = static_cast<std::size_t>(known - kKeys.begin());
        if (known == kKeys.end())
            continue;  // a newer copy's
        // std::exchange marks the key as seen and returns whether it already was, so a repeated
        // key fails.
        if (std::exchange(seen[index], true) || !Take(status, index, line.substr(equals + 1)))
            return std::nullopt;
    }
    // Every known key must have appeared, or the record is refused.
    if (!std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }))
        return std::nullopt;
    return status;
}

} // namespace halcyrix
