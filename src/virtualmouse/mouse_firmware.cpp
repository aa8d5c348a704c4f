/*
 * Plays the mouse's side of the command protocol. HandleOutputReport takes a raw output report,
 * records the six-byte command and dispatches it by its first byte to the mode, CPI level,
 * button-stream and direct-button handlers, which update the state the mouse holds. Button
 * sequences arrive as a chunked stream: HandleChunk collects it in stream_, and HandleStreamEnd
 * checks it and stores it. A mode command followed by all six level commands completes a pass.
 * When confirms_ is set, that pass adds a confirmation report after the acknowledgement.
 */
#include "virtualmouse/mouse_firmware.h"

#include "profiles/button_slot.h"

#include <algorithm>
#include <cstdio>

namespace halcyrix {

namespace {

constexpr std::uint8_t kDescriptor[] = {
    0x06, 0xF2, 0xF1,  // Usage Page (vendor F1F2)
    0x0A, 0xF2, 0xF1,  // Usage (F1F2)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x05,        //   Report ID 5
    0x09, 0x01,        //   Usage 1
    0x15, 0x00,        //   Logical Minimum 0
    0x26, 0xFF, 0x00,  //   Logical Maximum 255
    0x75, 0x08,        //   Report Size 8
    0x95, 0x05,        //   Report Count 5
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage 2
    0x95, 0x06,        //   Report Count 6
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

constexpr std::size_t kButtons = 13;
constexpr std::size_t kLevels = 6;
constexpr std::size_t kStreamHeader = 8;
// Room for the header, the event codes and up to three bytes of zero padding, because each chunk
// carries four bytes and the last chunk may be partly empty. HandleChunk breaks the stream once
// another chunk would pass this size.
constexpr std::size_t kMaxStream = kStreamHeader + kMaxEvents + 3;  // 12 chunks at most

} // namespace

std::span<const std::uint8_t> ReceiverReportDescriptor() { return kDescriptor; }

std::string MouseFirmware::FormatCommand(const DeviceCommand& c)
{
    // Six bytes, each as two hex digits, with a space between them make 17 characters, which fit
    // the 24-byte buffer with the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}

std::vector<InputReportData> MouseFirmware::HandleOutputReport(std::span<const std::uint8_t> report)
{
    // A report too short for the report ID plus a whole command, or one with another report ID,
    // gets no answer and is not recorded. Bytes past the command are ignored.
    if (report.size() < 1 + std::tuple_size_v<DeviceCommand> || report[0] != kCommandReportId)
        return {};
    DeviceCommand c{};
    std::copy_n(report.begin() + 1, c.size(), c.begin());
    received_.push_back(c);

    const bool passComplete = HandleCommand(c);
    // The acknowledgement echoes the command byte followed by four zeros, e.g. a mode command is
    // answered with its own command code.
    std::vector<InputReportData> replies{{c[0], 0, 0, 0, 0}};
    if (passComplete && confirms_)
        replies.push_back({kReportConfirmed, 0, 0, 0, 0});
    return replies;
}

bool MouseFirmware::HandleCommand(const DeviceCommand& c)
{
    switch (c[0]) {
    case kModeCommand:
        reportRate_ = c[1];
        light_ = c[2];
        breathing_ = c[3];
        modeSeen_ = true;
        // A mode command restarts the pass, so levels written before it do not count toward a
        // confirmation.
        levelSeen_ = {};
        return false;
    case kCpiLevelCommand:
        // A level number out of range changes nothing, but the pass check below still runs.
        if (c[1] < kLevels) {
            levels_[c[1]] = {c[2], c[3], c[4], c[5]};
            currentLevel_ = c[1];  // the level written last is the one in use
            levelSeen_[c[1]] = true;
        }
        // Example: a mode command, then levels 0 to 5 in any order. The sixth distinct level
        // returns true once and clears the pass state, so another mode command is needed before
        // the next confirmation.
        if (modeSeen_ && std::all_of(levelSeen_.begin(), levelSeen_.end(), [](bool seen) { return seen; })) {
            modeSeen_ = false;
            levelSeen_ = {};
            return true;
        }
        return false;
    case kButtonChunkCommand:
        HandleChunk(c);
        return false;
    case kButtonStreamEndCommand:
        HandleStreamEnd();
        return false;
    case kButtonDirectCommand:
        HandleDirect(c);
        return false;
    default:
        return false;
    }
}

void MouseFirmware::HandleChunk(const DeviceCommand& c)
{
    // A stream starts at offset 0 and continues in order; anything else
    // breaks it until the next start.
    if (c[1] == 0) {
        stream_.clear();
        streamBroken_ = false;
    } else if (c[1] != stream_.size() || stream_.size() + 4 > kMaxStream) {
        streamBroken_ = true;
        return;
    }
    // Appends the four bytes after the command byte and the offset.
    stream_.insert(stream_.end(), c.begin() + 2, c.end());
}

void MouseFirmware::HandleStreamEnd()
{
    // A broken stream, or one shorter than the header, is rejected. The 0xFF placeholders keep the
    // code from reading bytes that are not there.
    const bool haveHeader = !streamBroken_ && stream_.size() >= kStreamHeader;
    const std::uint8_t button = haveHeader ? stream_[0] : 0xFF;
    const std::uint8_t count = haveHeader ? stream_[1] : 0xFF;
    // Header layout: button, event count, check byte of the count, five press-mask bytes, then the
    // event codes. Example: count 3 needs 11 to 14 bytes, so three chunks (12 bytes) pass when
    // byte 11 is zero.
    const bool valid = haveHeader && button < kButtons && count >= 1 && count <= kMaxEvents
        && stream_[2] == CheckByteOf(count) && stream_.size() >= kStreamHeader + count
        && stream_.size() < kStreamHeader + count + 4
        && std::all_of(stream_.begin() + kStreamHeader + count, stream_.end(), [](std::uint8_t b) { return b == 0; });
    if (!valid) {
        ++rejectedStreams_;
    } else {
        FirmwareButton b;
        b.kind = FirmwareButton::Kind::Sequence;
        b.eventCount = count;
        std::copy_n(stream_.begin() + 3, 5, b.pressMask.begin());
        b.eventCodes.assign(stream_.begin() + kStreamHeader, stream_.begin() + kStreamHeader + count);
        buttons_[button] = b;
    }
    // Valid or not, the stream ends here, so the next stream must start again at offset 0.
    stream_.clear();
    streamBroken_ = false;
}

void MouseFirmware::HandleDirect(const DeviceCommand& c)
{
    if (c[1] >= kButtons)
        return;
    // Only two forms change anything: a single key with the matching count and check byte, or all
    // three bytes zero, which clears the button. Any other form is ignored.
    if (c[2] == kSingleKeyCount && c[3] == CheckByteOf(kSingleKeyCount)) {
        FirmwareButton b;
        b.kind = FirmwareButton::Kind::SingleKey;
        b.singleKey = c[4];
        buttons_[c[1]] = b;
    } else if (c[2] == 0 && c[3] == 0 && c[4] == 0) {
        buttons_[c[1]] = FirmwareButton{};
    }
}

InputReportData MouseFirmware::PressCpiButton()
{
    // Cycles through levels 0 to 5: from the starting level 1 the first press gives 2, and from 5
    // it wraps to 0.
    currentLevel_ = (currentLevel_ + 1) % static_cast<int>(kLevels);
    return {kReportCpiLevel, static_cast<std::uint8_t>(currentLevel_), 0, 0, 0};
}

} // namespace halcyrix
