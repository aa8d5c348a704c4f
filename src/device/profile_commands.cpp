/*
 * Turns a profile record into the six-byte commands the mouse takes: button assignments, the mode
 * command and the CPI level commands, plus the order in which the levels go out. A button with a
 * single key or no events gets one direct command. Any other button becomes a byte stream of
 * header, press mask and event codes. That stream is cut into four-byte chunks, each tagged with
 * its offset, and closed by an end command. Key bytes pass through DeviceKeyCode and CPI indexes
 * through DeviceCpiCode.
 */
#include "device/profile_commands.h"

#include "device/device_codes.h"
#include "macros/event_sequence.h"

#include <algorithm>

namespace halcyrix {

namespace {

// Offsets below 8 hold header and press-mask bytes, which are sent as they are. Because 8 is a
// multiple of the chunk size, no chunk mixes them with event codes.
constexpr std::size_t kStreamHeaderSize = 8;  // ButtonIndex, EventCount, CheckByte, PressMask[5]
constexpr std::size_t kChunkSize = 4;

} // namespace

std::vector<DeviceCommand> ButtonCommands(const AssignmentTemplate& slot, int buttonIndex)
{
    AssignmentTemplate t = slot;
    t.ButtonIndex = static_cast<std::uint8_t>(buttonIndex);
    // A damaged file may claim more events than a template holds; never send
    // (or read) past the 40 that exist.
    t.EventCount = static_cast<std::uint8_t>(EventCountOf(t));
    t.CheckByte = CheckByteOf(t.EventCount);

    // A single key wins over any events the template also holds.
    if (t.SingleKey != 0)
        return {{kButtonDirectCommand, t.ButtonIndex, kSingleKeyCount, CheckByteOf(kSingleKeyCount),
                 DeviceKeyCode(t.SingleKey), 0x00}};
    if (t.EventCount == 0)
        return {{kButtonDirectCommand, t.ButtonIndex, 0x00, 0x00, 0x00, 0x00}};

    // The stream is template bytes 3 .. 10 + N.
    std::vector<std::uint8_t> stream{t.ButtonIndex, t.EventCount, t.CheckByte};
    stream.insert(stream.end(), t.PressMask.begin(), t.PressMask.end());
    stream.insert(stream.end(), t.EventCodes.begin(), t.EventCodes.begin() + t.EventCount);

    std::vector<DeviceCommand> commands;
    for (std::size_t offset = 0; offset < stream.size(); offset += kChunkSize) {
        // Example: 5 events give a 13-byte stream, sent as chunks at offsets 0, 4, 8 and 12; the
        // last carries one event and three padding bytes.
        DeviceCommand chunk{kButtonChunkCommand, static_cast<std::uint8_t>(offset), 0, 0, 0, 0};
        for (std::size_t i = 0; i < kChunkSize; ++i) {
            const std::uint8_t byte = offset + i < stream.size() ? stream[offset + i] : 0x00;
            // Event codes, padding included, go out as the mouse's key numbers.
            chunk[2 + i] = offset >= kStreamHeaderSize ? DeviceKeyCode(byte) : byte;
        }
        commands.push_back(chunk);
    }
    commands.push_back({kButtonStreamEndCommand, kStreamEndMarker, 0x00, 0x00, 0x00, 0x00});
    return commands;
}

DeviceCommand ModeCommand(const ProfileRecord& p, bool final)
{
    const std::uint8_t rate = final ? p.ReportRate : kUnconfirmedReportRate;
    int brightness = p.Brightness;
    int breathing = 0;
    // Breathing needs both a mode and a speed. When both are set, brightness is forced to 3
    // whatever the profile holds, and the speed goes to BreathingCode.
    if (p.BreathMode != 0 && p.BreathSpeed != 0) {
        brightness = 3;
        breathing = p.BreathSpeed;
    }
    const std::uint8_t light =
        static_cast<std::uint8_t>((p.MotionWakeup != 0 ? kMotionWakeupBit : 0) | BrightnessCode(brightness));
    return {kModeCommand, rate, light, BreathingCode(breathing), 0x00, 0x00};
}

DeviceCommand CpiLevelCommand(const ProfileRecord& p, int level, bool cpiIndicator)
{
    // at() throws std::out_of_range for a level outside the stored levels.
    const CpiLevel& l = p.CpiLevels.at(static_cast<std::size_t>(level));
    const std::array<std::uint8_t, 3> colour =
        cpiIndicator ? std::array<std::uint8_t, 3>{l.Red, l.Green, l.Blue} : p.LightColor;
    return {kCpiLevelCommand, static_cast<std::uint8_t>(level), colour[0], colour[1], colour[2],
            DeviceCpiCode(l.CpiIndex)};
}

std::vector<int> CpiLevelOrder(const ProfileRecord& p)
{
    std::vector<int> order;
    // Example: with current level 2 the order is 0, 1, 3, 4, 5, 2, so the level the mouse should
    // run is written last.
    for (int k = 0; k < kCpiLevelCount; ++k) {
        if (k != p.CurrentCpiLevel)
            order.push_back(k);
    }
    // A current level outside 0..5 (a damaged file) leaves all six in order.
    if (p.CurrentCpiLevel < kCpiLevelCount)
        order.push_back(p.CurrentCpiLevel);
    return order;
}

} // namespace halcyrix
