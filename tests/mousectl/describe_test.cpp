#include "mousectl/describe.h"

#include "profiles/factory_profile.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(DescribeProfile, BatteryWarningAboveTheLastLevelReadsAsTheLast)
{
    ProfileRecord p = FactoryProfile(0);
    for (const auto& [level, shown] : {std::pair{2, "15%"}, std::pair{5, "30%"}, std::pair{9, "30%"}}) {
        p.BatteryWarnLevel = static_cast<std::uint8_t>(level);
        EXPECT_NE(DescribeProfile(p).find(std::string("battery warning at ") + shown), std::string::npos) << level;
    }
}

} // namespace
} // namespace halcyrix
