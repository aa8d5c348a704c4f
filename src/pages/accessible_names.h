#pragma once

#include <QString>

namespace halcyrix {

class InterfaceLanguage;
class PageFrame;

// Gives the controls whose caption does not say what they are (pictures,
// sliders, spin boxes, swatches, the page tabs) the names and roles
// assistive technology hears, in the interface language.
void NameControls(PageFrame& pages);

// Names the CPI level radios of the pages that show them by their level and
// the CPI they show ("CPI level 1: 800"), so that two levels alike differ.
void NameLevelRadios(PageFrame& pages);

// Names the colour swatches by what their colour is for (a CPI level's or
// a profile's, as the page shows) and describes them by a colour name.
void NameSwatches(PageFrame& pages, bool levelColours);

// "Battery 80%, charging": the battery as its level bar shows it ("80%",
// "?" or nothing when unknown).
QString BatteryName(const InterfaceLanguage& language, const QString& level, bool charging);

// "Button 4: Backward": a slot by its mouse button and what it does.
QString SlotName(const InterfaceLanguage& language, int button, const QString& function);

} // namespace halcyrix
