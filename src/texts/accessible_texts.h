#pragma once

#include "texts/caption_table.h"

#include <QString>

namespace halcyrix {

// Short texts that only assistive technology hears: the names of controls
// that show a picture where the caption table has no fitting text.
enum class AccessibleText {
    Minimise,
    Close,
    Help,
    Website,
    Create,
    Battery,
    Charging,
    BatteryWarning,
    RecordDelays,
    MacroName,
    CpiLevelInUse,
    SteadyLight,
    Language,  // "%1" is the language the control shows
    CpiLevel,  // "%1" the level's number, "%2" the CPI it shows
    ProfileWritten,
    LevelNowInUse,  // "%1" the level's number
    BreathingSpeed,
    BreathingLight,
    // Colour names, as a swatch is described.
    Red,
    Orange,
    Yellow,
    Green,
    Cyan,
    Blue,
    Purple,
    Magenta,
    White,
    Grey,
    Black,
    Count
};

QString AccessibleTextIn(CaptionLanguage language, AccessibleText text);

} // namespace halcyrix
