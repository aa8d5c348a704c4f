#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <string>

namespace halcyrix {

// Raw 8-bit battery samples: the empty and full marks of the gauge, and the
// range of samples that are taken at all.
struct BatteryThresholds {
    int LowRaw = 212;
    int HighRaw = 255;
    int ValidMin = 0;
    int ValidMax = 249;
};

// Moving average over the last 16 battery samples, integer arithmetic.
class BatteryAverage {
public:
    // Adds a sample and returns the new average.
    int Add(int sample);
    void Reset() { count_ = 0; }
    int Count() const { return count_; }

private:
    static constexpr int kWindow = 16;
    std::array<std::uint16_t, kWindow> samples_{};
    int count_ = 0;
};

// Picture index 0..7 for a battery value: 0 unknown, 1 empty .. 7 full.
int BatteryPictureIndex(int value, int lowRaw, int highRaw);

// How full the battery is, 0..100, as the gauge's caption writes it (rounded
// down); -1 while the value is unknown. Every place that names the figure
// (tray, notice, command line) takes it from here, so they agree.
int BatteryPercent(int value, int lowRaw, int highRaw);
// The gauge's filled share, rounded up: its warning look and the low-battery
// notice go by this one, and it may be one above the caption.
int BatteryFillPercent(int value, int lowRaw, int highRaw);

// The gauge's warning percentage for a profile's battery warning level:
// 5 % for level 0 up to 30 % for level 5 and above.
int BatteryWarningPercent(int warnLevel);

// Picture file of an index ("BatteryStateNone.bmp", "BatteryState0.bmp" ..).
std::string BatteryPictureName(int index);

// The battery state the mouse reports: a smoothed raw value or unknown, and a
// charging animation that runs while "charging" reports keep coming. Emits
// Changed whenever the gauge and picture need redrawing.
class BatteryIndicator : public QObject {
    Q_OBJECT

public:
    static constexpr int kChargerIntervalMs = 750;

    explicit BatteryIndicator(BatteryThresholds thresholds, QObject* parent = nullptr);

    // The value shown, or -1 when unknown.
    int BatteryValue() const { return value_; }
    bool Charging() const { return chargerTimer_.isActive(); }
    int Frame() const { return frame_; }
    std::string BatteryImageName() const;

    void ResetBatteryAverage();
    void SetChargingAnimation(bool on);
    // Back to unknown, as on attaching a receiver: no animation, no average.
    void Forget();
    // A "u" report from the mouse.
    void HandleBatteryReport(std::uint8_t value);

    QTimer& ChargerTimer() { return chargerTimer_; }
    // One step of the charging animation (the charger timer's handler).
    void TimerBatteryChargerTimer();

signals:
    void Changed();

private:
    BatteryThresholds thresholds_;
    BatteryAverage average_;
    int value_ = -1;
    QTimer chargerTimer_;
    int frame_ = 1;
    int ticksSinceReport_ = 0;
};

} // namespace halcyrix
