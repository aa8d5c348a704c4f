/*
 * Builds by hand the command list expected when factory profile `profile` is written: button
 * commands, one lighting command, then one command per CPI level.
 */
#include "support/expected_commands.h"

#include "profiles/button_slot.h"

namespace halcyrix::test {

namespace {

// The check byte of a count: the count XORed with kCheckMask.
constexpr std::uint8_t X(std::uint8_t count) { return static_cast<std::uint8_t>(count ^ kCheckMask); }

void AddDisableStream(std::vector<DeviceCommand>& commands, std::uint8_t button)
{
    // Four commands for each button that is disabled.
    commands.push_back({0x51, 0, button, 1, X(1), 0});
    commands.push_back({0x51, 4, 0, 0, 0, 0});
    commands.push_back({0x51, 8, 0, 0, 0, 0});
    commands.push_back({0x52, 0x80, 0, 0, 0, 0});
}

} // namespace

std::vector<DeviceCommand> FactoryProfileCommands(int profile)
{
    std::vector<DeviceCommand> expected;
    const std::uint8_t singleKeys[] = {0xB5, 0xB6, 0xB7, 0xB8, 0xB9};
    // Buttons 0 to 4 each get one command carrying its entry from singleKeys.
    for (std::uint8_t j = 0; j < 5; ++j)
        expected.push_back({0x53, j, 0xFF, X(0xFF), singleKeys[j], 0});
    AddDisableStream(expected, 5);
    // Button 6 gets a single all-zero command instead of a disable stream.
    expected.push_back({0x53, 6, 0, 0, 0, 0});
    for (std::uint8_t j = 7; j < 13; ++j)
        AddDisableStream(expected, j);

    // Breathing at speed 2: light code 04, breathing code 20. With the CPI
    // indicator off every level carries the profile's light colour.
    expected.push_back({0x31, 0x04, 0x04, 0x20, 0, 0});
    const std::uint8_t colours[5][3] = {{9, 9, 0}, {0, 9, 0}, {0, 9, 9}, {9, 0, 9}, {9, 0, 0}};
    const std::uint8_t* c = colours[profile];
    const std::uint8_t cpiCodes[] = {0x04, 0x00, 0x01, 0x02, 0x05, 0x03};
    // Levels go out in the order 0, 2, 3, 4, 5, 1, each with the profile's colour and its own code
    // from cpiCodes.
    for (const std::uint8_t k : {0, 2, 3, 4, 5, 1})
        expected.push_back({0xB2, k, c[0], c[1], c[2], cpiCodes[k]});
    return expected;
}

} // namespace halcyrix::test
