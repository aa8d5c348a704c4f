// The command streams that the session scripts look for in the virtual
// mouse's log are named data in a file of their own; those of the factory
// profiles must agree with the profiles' commands worked out here.

#include "support/expected_commands.h"
#include "support/temp_dir.h"
#include "virtualmouse/mouse_firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace halcyrix::test {
namespace {

using Streams = std::map<std::string, std::vector<std::string>>;

// Parses the streams file: a "[name]" line starts a stream and each later line that is neither
// blank nor a "#" comment is added to it. A name given twice adds to the same stream. A command
// before any name is a non-fatal failure.
Streams ReadStreams()
{
    Streams streams;
    std::istringstream file(ReadText(EXPECTED_STREAMS_FILE));
    // Points at the stream being filled. std::map never moves its elements on insert, so this
    // pointer stays valid as more names are added.
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']')
            current = &streams[line.substr(1, line.size() - 2)];
        else if (current != nullptr)
            current->push_back(line);
        else
            ADD_FAILURE() << "a command before the first name: " << line;
    }
    return streams;
}

// Gives each command as the virtual mouse's log formats it, in the same order.
std::vector<std::string> Logged(const std::vector<DeviceCommand>& commands)
{
    std::vector<std::string> lines;
    for (const DeviceCommand& c : commands)
        lines.push_back(MouseFirmware::FormatCommand(c));
    return lines;
}

// The first CPI level's command of a write (B2, level 0).
std::string FirstLevelOf(const std::vector<DeviceCommand>& commands)
{
    // Finds the first command whose first two bytes are 0xB2 and 0; if there is none, the result
    // is an empty string.
    const auto level = std::find_if(commands.begin(), commands.end(),
                                    [](const DeviceCommand& c) { return c[0] == 0xB2 && c[1] == 0; });
    return level == commands.end() ? std::string() : MouseFirmware::FormatCommand(*level);
}

TEST(ExpectedStreams, TheFactoryApplyIsProfileOnesWriteThenTheFinalMode)
{
    const auto write = FactoryProfileCommands(0);
    std::vector<std::string> expected = Logged(write);
    // The expected stream is profile one's whole write followed by a second copy of its first 0x31
    // command.
    const auto mode = std::find_if(write.begin(), write.end(), [](const DeviceCommand& c) { return c[0] == 0x31; });
    ASSERT_NE(mode, write.end());
    expected.push_back(MouseFirmware::FormatCommand(*mode));
    EXPECT_EQ(ReadStreams()["factory-apply-1"], expected);
}

TEST(ExpectedStreams, AFirstLevelIsItsProfilesAndInNoOtherProfilesWrite)
{
    const Streams streams = ReadStreams();
    int checked = 0;
    // Profile indices 0 to 4 are named "first-level-1" to "first-level-5"; a name missing from the
    // file is skipped.
    for (int profile = 0; profile < 5; ++profile) {
        const auto named = streams.find("first-level-" + std::to_string(profile + 1));
        if (named == streams.end())
            continue;
        ++checked;
        ASSERT_EQ(named->second.size(), 1u) << named->first;
        const std::string& line = named->second.front();
        EXPECT_EQ(line, FirstLevelOf(FactoryProfileCommands(profile))) << named->first;
        for (int other = 0; other < 5; ++other) {
            const auto lines = Logged(FactoryProfileCommands(other));
            if (other != profile) {
                // The line must not appear in any other profile's write, so seeing it in the log
                // identifies its profile.
                EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0)
                    << named->first << " in profile " << other + 1;
            }
        }
    }
    // This counts only the names that were found, so a file that drops them all fails here.
    EXPECT_GE(checked, 3) << "the follow tests tell profiles 1, 3 and 5 apart";
}

} // namespace
} // namespace halcyrix::test
