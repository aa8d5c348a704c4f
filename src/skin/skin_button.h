#pragma once

#include "skin/hot_zone.h"

#include <QAccessible>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halcyrix {

enum ControlKind : std::uint8_t {
    ckButton = 0,
    ckToggle = 1,
    ckSwatch = 2,
    ckSpin = 3,
    ckSlider = 4,
    ckLevel = 5,
    ckPicture = 6,
};

// One named control of a skinned surface. Every control starts as a push
// button; the page that owns the surface turns it into another kind.
struct TSkinButton {
    explicit TSkinButton(const ControlLine& line);

    QString Caption;
    ControlKind Kind = ckButton;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    HotZone* SubCapture = nullptr;  // the extra zone that owns the mouse
    int Group = -1;                 // radio group, negative: none
    std::string Name;
    SkinColour BackColour = kWhite;
    SkinColour TextColour = 0;
    int TextAlign = -1;  // negative left, 0 centre, positive right
    int FontSize = 8;
    bool WordWrap = false;
    // Where a single line too long for the control loses its characters.
    Qt::TextElideMode Elide = Qt::ElideRight;
    HotZone MainZone;
    bool Changed = false;
    SkinColour SwatchColour = 0;
    // For assistive technology: empty takes the caption; NoRole the kind's.
    QString AccessibleName;
    QAccessible::Role AccessibleRole = QAccessible::NoRole;
    // Empty: a swatch is described by its colour's code.
    QString AccessibleDescription;

    // Spin box.
    int SpinMin = -1, SpinMax = -1, SpinValue = -1;
    bool ShowNumber = true;
    // The number shown at each step from SpinMin (none: a text such as a
    // dash); empty when the step itself is shown.
    std::vector<std::optional<int>> SpinNumbers;
    HotZone SpinTextZone, SpinUpZone, SpinDownZone;

    // Slider.
    int SliderMin = -1, SliderMax = -1, SliderValue = -1;
    bool SliderReversed = false;
    // Added to the value assistive technology hears: a scale whose marks
    // count from 1 while its steps count from 0.
    int SliderSpokenOffset = 0;
    HotZone ThumbZone, TrackZone;

    // Level bar.
    int LevelMin = 0, LevelMax = 100;
    int LevelWarning = 0;
    int LevelValue = -1;
    bool ShowPercent = false;
    bool LevelReversed = false;

    SkinRect TextRect;
    QImage OwnNormalImage, OwnOverImage, OwnDownImage, OwnImageMask;
    SkinRect ImageArea;

    // Where the pictures came from, so that they can be read again for a
    // screen of another pixel ratio.
    struct OwnImageFiles {
        QString Normal, Over, Down, Mask;
        SkinRect Rect;
    };
    OwnImageFiles OwnFiles;
    QString PictureFile;  // the picture a picture place shows

    TSkinButton(const TSkinButton&) = delete;
    TSkinButton& operator=(const TSkinButton&) = delete;
};

} // namespace halcyrix
