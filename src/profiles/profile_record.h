#pragma once

#include "platform/little_endian.h"
#include "platform/utf16_field.h"
#include "profiles/button_slot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace halcyrix {

inline constexpr int kProfileCount = 5;
inline constexpr int kButtonCount = 13;
inline constexpr int kCpiLevelCount = 6;
inline constexpr std::size_t kProfileNameUnits = 20;
inline constexpr std::size_t kLinkedPathUnits = 520;

struct CpiLevel {
    std::uint8_t LevelEnabled;
    std::uint8_t Red;   // colour levels 0..9
    std::uint8_t Green;
    std::uint8_t Blue;
    std::uint8_t CpiIndex;

    constexpr bool operator==(const CpiLevel&) const = default;
};

enum ReportRateCode : std::uint8_t { kRate125 = 1, kRate250 = 2, kRate500 = 4, kRate1000 = 8 };

// One profile: the in-memory form, the source of what is written to the
// mouse, and byte for byte the content of a .pro file.
struct ProfileRecord {
    Utf16Field<21> ProfileName;     // at most 20 units; bytes 40..41 always 0
    Utf16Field<521> LinkedExePath;  // stored only
    std::array<ButtonSlot, kButtonCount> Buttons;
    std::uint8_t ReportRate;
    std::uint8_t CurrentCpiLevel;
    std::uint8_t MotionWakeup;
    std::uint8_t BatteryWarnLevel;
    std::uint8_t BreathMode;
    std::uint8_t BreathSpeed;
    std::uint8_t Brightness;
    std::array<std::uint8_t, 3> LightColor;  // red, green, blue levels 0..9
    std::array<CpiLevel, kCpiLevelCount> CpiLevels;
    LeInt32 PointerSpeed;
    std::uint8_t EnhancePointerPrecision;
    LeInt32 DoubleClickTime;
    LeInt32 WheelScrollLines;
    std::uint8_t WheelOnePage;
    LeInt32 PointerTrails;
    std::uint8_t PointerTrailsOn;
    LeUint16 Checksum;

    constexpr bool operator==(const ProfileRecord&) const = default;
};

inline constexpr std::size_t kProfileRecordSize = 2289;

static_assert(sizeof(CpiLevel) == 5 && alignof(CpiLevel) == 1);
static_assert(sizeof(ProfileRecord) == kProfileRecordSize && alignof(ProfileRecord) == 1);
static_assert(offsetof(ProfileRecord, LinkedExePath) == 42);
static_assert(offsetof(ProfileRecord, Buttons) == 1084);
static_assert(offsetof(ProfileRecord, ReportRate) == 2228);
static_assert(offsetof(ProfileRecord, CurrentCpiLevel) == 2229);
static_assert(offsetof(ProfileRecord, BatteryWarnLevel) == 2231);
static_assert(offsetof(ProfileRecord, Brightness) == 2234);
static_assert(offsetof(ProfileRecord, LightColor) == 2235);
static_assert(offsetof(ProfileRecord, CpiLevels) == 2238);
static_assert(offsetof(ProfileRecord, PointerSpeed) == 2268);
static_assert(offsetof(ProfileRecord, EnhancePointerPrecision) == 2272);
static_assert(offsetof(ProfileRecord, DoubleClickTime) == 2273);
static_assert(offsetof(ProfileRecord, WheelScrollLines) == 2277);
static_assert(offsetof(ProfileRecord, WheelOnePage) == 2281);
static_assert(offsetof(ProfileRecord, PointerTrails) == 2282);
static_assert(offsetof(ProfileRecord, PointerTrailsOn) == 2286);
static_assert(offsetof(ProfileRecord, Checksum) == 2287);

using ProfileTable = std::array<ProfileRecord, kProfileCount>;

// The profiles an index selects in the bulk operations: a negative index
// selects all five, 0..4 one, anything above none (first > last).
struct ProfileSelection {
    int first;
    int last;
};
constexpr ProfileSelection SelectProfiles(int index)
{
    if (index < 0)
        return {0, kProfileCount - 1};
    return {index, index < kProfileCount ? index : index - 1};
}

// The additive 16-bit checksum of the profile and macro files: 0x3851 plus
// every byte, carries dropped.
inline constexpr std::uint16_t kChecksumSeed = 0x3851;
std::uint16_t AdditiveChecksum(std::span<const std::uint8_t> bytes);

// Checksum of bytes 0..2286; the record's own Checksum bytes do not count.
std::uint16_t ProfileChecksum(const ProfileRecord& record);

std::span<const std::uint8_t, kProfileRecordSize> BytesOf(const ProfileRecord& record);
// A view of a temporary would dangle.
std::span<const std::uint8_t, kProfileRecordSize> BytesOf(const ProfileRecord&& record) = delete;

// A record from a file image: only an image of exactly 2289 bytes whose
// checksum matches is accepted. Its names are repaired as
// RepairProfileNames does.
std::optional<ProfileRecord> ParseProfileImage(std::span<const std::uint8_t> image);

// Holds the record to its own rules for names: the profile name keeps at
// most 20 units (unit 20 cleared) and no name keeps half a character; the
// checksum follows. Every other byte stays. Whether anything changed.
bool RepairProfileNames(ProfileRecord& record);

// Colour levels 0..9 and 8-bit screen values.
constexpr int ColourLevelToScreen(int level) { return (255 * level + 4) / 9; }
constexpr int ScreenToColourLevel(int value) { return value * 9 / 255; }

// The CPI shown for a CpiIndex; index 5 (and anything unknown) shows 0.
int CpiValueOfIndex(int cpiIndex);

// Raises ProfileBusy for its lifetime and restores the previous value, so
// nested bulk operations keep the outer one's flag.
class ProfileBusyScope {
public:
    explicit ProfileBusyScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~ProfileBusyScope() { flag_ = previous_; }
    ProfileBusyScope(const ProfileBusyScope&) = delete;
    ProfileBusyScope& operator=(const ProfileBusyScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace halcyrix
