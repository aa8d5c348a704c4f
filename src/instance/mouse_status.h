#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string>

namespace halcyrix {

// What the running copy knows of the mouse, as halcyrix-mousectl's status
// prints it: the figures the window's gauge, the tray and the pages show.
struct MouseStatus {
    bool Connected = false;  // the receiver is plugged in and held
    // How full the battery is, 0..100 as the gauge writes it; -1 until the
    // mouse has reported.
    int Percentage = -1;
    // At or below the gauge's warning mark (its warning look).
    bool Low = false;
    bool Charging = false;
    int Profile = 0;          // the profile in use, 0..4
    std::string ProfileName;  // UTF-8, no control characters
    int CpiLevel = -1;        // 0..5, -1 unknown
    int Cpi = 0;              // the CPI of that level
    // The level is the one the mouse reported, not only the profile's.
    bool CpiReported = false;

    bool operator==(const MouseStatus&) const = default;
};

// After the echo of a status request the running copy sends records, one
// for "once" and one per change for "follow": each is its length in two
// bytes, little-endian, 1 to kMaxStatusRecordSize, then that many bytes of
// UTF-8 lines "key=value\n". A reader ignores keys it does not know, so a
// newer copy may add some; each known key must come exactly once.
inline constexpr int kMaxStatusRecordSize = 512;
inline constexpr int kStatusRecordLengthSize = 2;

// The record, with its length. Control characters in the name become spaces.
QByteArray EncodeStatusRecord(const MouseStatus& status);
// The size of the whole record at the start of `received`: 0 while it is
// not all there yet, -1 when its length cannot be one.
int StatusRecordSize(QByteArrayView received);
// The status that `record` (all of it, length included) holds; nullopt for
// a wrong length, a line that is not "key=value", a value out of range, a
// known key missing or twice, or text that is not UTF-8.
std::optional<MouseStatus> ParseStatusRecord(QByteArrayView record);

} // namespace halcyrix
