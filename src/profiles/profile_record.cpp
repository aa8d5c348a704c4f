/*
 * Computes the additive checksum of profile records, turns file images into records and repairs
 * stored names. ParseProfileImage accepts only an image of the right size whose checksum matches.
 * It then passes the record to RepairProfileNames, which recomputes the checksum only when it
 * changed a name.
 */
#include "profiles/profile_record.h"

#include <cstring>
#include <type_traits>

namespace halcyrix {

static_assert(std::is_trivially_copyable_v<ProfileRecord>);

std::uint16_t AdditiveChecksum(std::span<const std::uint8_t> bytes)
{
    std::uint16_t sum = kChecksumSeed;
    for (const std::uint8_t b : bytes)
        sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

std::span<const std::uint8_t, kProfileRecordSize> BytesOf(const ProfileRecord& record)
{
    // A record consists of byte arrays only, so its object representation is
    // exactly the file image.
    return std::span<const std::uint8_t, kProfileRecordSize>(
        reinterpret_cast<const std::uint8_t*>(&record), kProfileRecordSize);
}

std::uint16_t ProfileChecksum(const ProfileRecord& record)
{
    // The span stops at offset 2287, where Checksum begins, so the stored checksum never counts
    // toward itself.
    return AdditiveChecksum(BytesOf(record).first<offsetof(ProfileRecord, Checksum)>());
}

std::optional<ProfileRecord> ParseProfileImage(std::span<const std::uint8_t> image)
{
    if (image.size() != kProfileRecordSize)
        return std::nullopt;
    ProfileRecord record;
    std::memcpy(&record, image.data(), kProfileRecordSize);
    // Checked before any repair, so the file is judged on its own unrepaired bytes.
    if (ProfileChecksum(record) != record.Checksum.value())
        return std::nullopt;
    RepairProfileNames(record);
    return record;
}

bool RepairProfileNames(ProfileRecord& record)
{
    bool changed = false;
    if (record.ProfileName.unit(kProfileNameUnits) != 0) {
        record.ProfileName.setUnit(kProfileNameUnits, 0);
        changed = true;
    }
    changed |= record.ProfileName.dropLoneSurrogates();
    // Only a macro's head holds a name; others overlay it with flags.
    for (ButtonSlot& slot : record.Buttons) {
        if (FunctionClassOf(slot.Template) == kClassMacro)
            changed |= slot.Head.MacroName.dropLoneSurrogates();
    }
    // Recomputed so that a repaired record still passes ParseProfileImage's check.
    if (changed)
        record.Checksum = ProfileChecksum(record);
    return changed;
}

int CpiValueOfIndex(int cpiIndex)
{
    constexpr int kShownCpi[] = {800, 1600, 3000, 5000, 10000};
    if (cpiIndex < 0 || cpiIndex >= static_cast<int>(std::size(kShownCpi)))
        return 0;
    return kShownCpi[cpiIndex];
}

} // namespace halcyrix
