/*
 * Tests the battery readout from several sides. BatteryWarningPercent maps a warning level to a
 * percent. BatteryPictureIndex and BatteryPictureName pick a picture for a value between the empty
 * and full thresholds. BatteryAverage keeps a running mean of at most sixteen samples.
 * BatteryIndicator turns raw reports into a value, a picture name, a charging flag and Changed
 * signals, and TimerBatteryChargerTimer steps the charging animation and ends charging once
 * reports stop.
 */
#include "device/battery_indicator.h"


#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(BatteryWarning, LevelsAboveFiveCountAsFive)
{
    // Each pair is a level and its expected percent: 0 gives 5, 2 gives 15, and 5, 6 or 255 all
    // give 30.
    const std::pair<int, int> cases[] = {{0, 5}, {2, 15}, {5, 30}, {6, 30}, {255, 30}};
    for (const auto& [level, percent] : cases)
        EXPECT_EQ(BatteryWarningPercent(level), percent) << level;
}

TEST(BatteryPicture, FollowsTheValueBetweenEmptyAndFull)
{
    // Values run from 212 (empty) to 255 (full); -1 means unknown and gives the None picture, 212
    // and 213 give picture 0, 230 gives 2, 243 gives 5, and 249 or more give 6.
    const std::pair<int, const char*> cases[] = {
        {-1, "BatteryStateNone.bmp"}, {0, "BatteryState0.bmp"}, {212, "BatteryState0.bmp"},
        {230, "BatteryState2.bmp"},   {249, "BatteryState6.bmp"}, {255, "BatteryState6.bmp"},
        {213, "BatteryState0.bmp"},   {243, "BatteryState5.bmp"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(BatteryPictureName(BatteryPictureIndex(value, 212, 255)), name) << value;
    // Index 8 is past the seven pictures, so it also names the None picture.
    EXPECT_EQ(BatteryPictureName(8), "BatteryStateNone.bmp");
}

TEST(BatteryAverage, FirstSampleUnsmoothedThenSixteenAtMost)
{
    BatteryAverage average;
    EXPECT_EQ(average.Add(240), 240);
    EXPECT_EQ(average.Add(231), 235);  // (240 + 231) / 2, truncated
    for (int i = 0; i < 14; ++i)
        average.Add(220);
    // Two samples plus fourteen more make sixteen, and the count stops there.
    EXPECT_EQ(average.Count(), 16);
    // The 17th sample pushes out the first (240): sixteen samples averaged.
    EXPECT_EQ(average.Add(220), (231 + 15 * 220) / 16);
    // The 18th sample pushes out 231, so all sixteen held samples are 220.
    EXPECT_EQ(average.Add(220), 220);
}

class BatteryIndicatorTest : public testing::Test {
protected:
    // The fourth value, 249, is the highest sample the indicator accepts, as the next test shows.
    BatteryThresholds settings{212, 255, 0, 249};
};

TEST_F(BatteryIndicatorTest, SamplesOutsideTheValidRangeAreDropped)
{
    BatteryIndicator battery(settings);
    int changes = 0;
    QObject::connect(&battery, &BatteryIndicator::Changed, [&] { ++changes; });
    battery.HandleBatteryReport(0xFF);  // "finished" while not charging: a sample above 249
    battery.HandleBatteryReport(250);
    // Both samples were dropped, so the value stays unknown (-1) and Changed never fired.
    EXPECT_EQ(battery.BatteryValue(), -1);
    EXPECT_EQ(changes, 0);
    battery.HandleBatteryReport(230);
    EXPECT_EQ(battery.BatteryValue(), 230);
    EXPECT_EQ(battery.BatteryImageName(), "BatteryState2.bmp");
    EXPECT_EQ(changes, 1);
}

TEST_F(BatteryIndicatorTest, ChargingAnimatesUntilReportsStop)
{
    BatteryIndicator battery(settings);
    battery.HandleBatteryReport(230);
    // A report of 0x00 starts charging.
    battery.HandleBatteryReport(0x00);
    ASSERT_TRUE(battery.Charging());

    // Reports every second (about every second tick) keep it cycling 1..7.
    std::vector<std::string> names;
    for (int tick = 0; tick < 14; ++tick) {
        if (tick % 2 == 0)
            battery.HandleBatteryReport(0x00);
        // Each tick moves the animation on one frame; the reports on even ticks keep charging
        // alive.
        battery.TimerBatteryChargerTimer();
        names.push_back(battery.BatteryImageName());
    }
    EXPECT_TRUE(battery.Charging());
    EXPECT_EQ(names[0], "BatteryState1.bmp");
    EXPECT_EQ(names[5], "BatteryState6.bmp");
    EXPECT_EQ(names[6], "BatteryState0.bmp") << "frame 7 wraps to 1";

    // Then silence: the fourth silent tick ends it and the value is unknown.
    battery.HandleBatteryReport(0x00);
    // After the last report, three silent ticks still leave it charging.
    for (int tick = 0; tick < 3; ++tick)
        battery.TimerBatteryChargerTimer();
    EXPECT_TRUE(battery.Charging());
    battery.TimerBatteryChargerTimer();
    // The fourth silent tick ends charging and forgets the value.
    EXPECT_FALSE(battery.Charging());
    EXPECT_EQ(battery.BatteryValue(), -1);
    EXPECT_EQ(battery.BatteryImageName(), "BatteryStateNone.bmp");
}

TEST_F(BatteryIndicatorTest, ChargingFinishedShowsFull)
{
    BatteryIndicator battery(settings);
    battery.HandleBatteryReport(0x00);
    // 0xFF while charging means charging finished: the value becomes full (255) rather than being
    // dropped as too high.
    battery.HandleBatteryReport(0xFF);
    EXPECT_FALSE(battery.Charging());
    EXPECT_EQ(battery.BatteryValue(), 255);
    EXPECT_EQ(battery.BatteryImageName(), "BatteryState6.bmp");
    // 220 reads back unchanged, so no earlier sample is mixed into it.
    battery.HandleBatteryReport(220);
    EXPECT_EQ(battery.BatteryValue(), 220) << "the average was reset";
}

} // namespace
} // namespace halcyrix
