/*
 * Turns raw battery reports from the mouse into a smoothed value, a picture and percentages, and
 * runs a charging animation on a timer. In-range samples are averaged over the last 16 readings. A
 * "charging" report starts the animation, and every repeat of it restarts the silence count. A
 * "finished" report while charging shows the battery as full. The timer steps the frames and,
 * after a few silent ticks, stops and drops the value to unknown. Changed tells the view to
 * redraw.
 */
#include "device/battery_indicator.h"

#include "device/device_command.h"
#include "platform/percent_of_range.h"

#include <algorithm>

namespace halcyrix {

namespace {

constexpr int kPictureCount = 8;
constexpr int kLastFrame = 7;

} // namespace

int BatteryAverage::Add(int sample)
{
    // Samples are 8-bit, so even 16 samples of 255 add up to 4080, well within int.
    const auto x = static_cast<std::uint16_t>(sample);
    if (count_ < kWindow) {
        samples_[static_cast<std::size_t>(count_++)] = x;
    } else {
        // Once the window is full, the oldest sample is shifted out and the new one goes at the
        // end.
        std::copy(samples_.begin() + 1, samples_.end(), samples_.begin());
        samples_.back() = x;
    }
    int sum = 0;
    for (int i = 0; i < count_; ++i)
        sum += samples_[static_cast<std::size_t>(i)];
    // Integer division rounds down: samples 240 and 243 give 241. count_ is at least 1 at this
    // point.
    return sum / count_;
}

int BatteryPictureIndex(int value, int lowRaw, int highRaw)
{
    if (value < 0)
        return 0;
    if (value <= lowRaw)
        return 1;
    if (value >= highRaw)
        return 7;
    // r is the share of the way from low to high. The loop returns the first k with k/7 above r.
    // With 212..255, a value of 230 gives r ≈ 0.419, and k = 3 is the first with k/7 (0.429) above
    // that.
    const float r = static_cast<float>(value - lowRaw) / static_cast<float>(highRaw - lowRaw);
    for (int k = 1; k <= 6; ++k) {
        if (static_cast<float>(k) / 7.0f > r)
            return k;
    }
    return 7;
}

int BatteryPercent(int value, int lowRaw, int highRaw)
{
    return value < 0 ? -1 : PercentOfRange(value, lowRaw, highRaw);
}

int BatteryFillPercent(int value, int lowRaw, int highRaw)
{
    return value < 0 ? -1 : FilledPercentOfRange(value, lowRaw, highRaw);
}

int BatteryWarningPercent(int warnLevel)
{
    const int w = std::clamp(warnLevel, 0, 5);
    // Levels rise in 5-point steps: 0 gives 30/6 = 5, 1 gives 60/6 = 10, and 5 gives 180/6 = 30.
    return (30 * w + 30) / 6;
}

std::string BatteryPictureName(int index)
{
    // Index 0 and out-of-range indices give the "none" picture; indices 1..7 map to
    // BatteryState0..BatteryState6.
    if (index <= 0 || index >= kPictureCount)
        return "BatteryStateNone.bmp";
    return "BatteryState" + std::to_string(index - 1) + ".bmp";
}

BatteryIndicator::BatteryIndicator(BatteryThresholds thresholds, QObject* parent)
    : QObject(parent), thresholds_(thresholds)
{
    chargerTimer_.setInterval(kChargerIntervalMs);
    connect(&chargerTimer_, &QTimer::timeout, this, &BatteryIndicator::TimerBatteryChargerTimer);
}

std::string BatteryIndicator::BatteryImageName() const
{
    // While charging, the picture follows the animation frame, not the battery level.
    if (Charging())
        return BatteryPictureName(frame_);
    return BatteryPictureName(BatteryPictureIndex(value_, thresholds_.LowRaw, thresholds_.HighRaw));
}

void BatteryIndicator::ResetBatteryAverage()
{
    value_ = -1;
    average_.Reset();
}

void BatteryIndicator::Forget()
{
    SetChargingAnimation(false);
    ResetBatteryAverage();
    emit Changed();
}

void BatteryIndicator::SetChargingAnimation(bool on)
{
    // The reset happens even when the state does not change, so each repeated "charging" report
    // keeps the timer from giving up.
    ticksSinceReport_ = 0;
    if (Charging() == on)
        return;
    // Each switch of state starts the animation again from its first frame.
    frame_ = 1;
    if (on)
        chargerTimer_.start();
    else
        chargerTimer_.stop();
}

void BatteryIndicator::HandleBatteryReport(std::uint8_t v)
{
    if (v == kBatteryCharging) {
        // No Changed is emitted here; the timer's ticks do the redrawing.
        SetChargingAnimation(true);
    } else if (Charging() && v == kBatteryChargingFinished) {
        SetChargingAnimation(false);
        ResetBatteryAverage();
        // The average was just cleared, so the gauge shows full and later samples start a fresh
        // average.
        value_ = thresholds_.HighRaw;
        emit Changed();
    } else if (v >= thresholds_.ValidMin && v <= thresholds_.ValidMax) {
        value_ = average_.Add(v);
        emit Changed();
    }
}

void BatteryIndicator::TimerBatteryChargerTimer()
{
    ++ticksSinceReport_;
    // Charging reports come about every second; four silent ticks (about three
    // seconds) mean the mouse stopped charging without saying so.
    if (ticksSinceReport_ > 2000 / kChargerIntervalMs + 1) {
        // With the timer stopped, Charging() is false and the value is unknown, so the picture
        // falls back to "none".
        chargerTimer_.stop();
        ticksSinceReport_ = 0;
        ResetBatteryAverage();
    } else {
        // Frames cycle 1..7 and then wrap, so frame 7 is followed by frame 1.
        frame_ = frame_ >= kLastFrame ? 1 : frame_ + 1;
    }
    emit Changed();
}

} // namespace halcyrix
