#pragma once

#include "skin/skin_button.h"

#include <optional>
#include <utility>
#include <vector>

namespace halcyrix {

// Spin box: the number field and the two 15-pixel arrows at the right.
void BuildSpinZones(TSkinButton& c);
// Stores the value clamped into the range and renews the caption.
void StoreSpinValue(TSkinButton& c, int value, const QString& text);
// A click on an arrow steps the value once; true when it changed.
bool FireSpin(TSkinButton& c);
// What a spin box shows as a number (none: it shows a text without one),
// the ends of what it can show, and the step that shows the number nearest
// to `number`: what a screen reader reads and sets.
std::optional<int> SpinShownNumber(const TSkinButton& c);
std::pair<int, int> SpinShownRange(const TSkinButton& c);
int SpinStepNearest(const TSkinButton& c, int number);

// Slider.
void SizeThumb(TSkinButton& c, int thumbWidth, int thumbHeight);
// Stores the value clamped into the range and places the thumb, unless the
// user is dragging it.
void StoreSliderValue(TSkinButton& c, int value);
void PlaceThumb(TSkinButton& c);
bool ThumbDragged(const TSkinButton& c);
// The value the pointer points at, if the slider can take one there.
std::optional<int> ValueAtPoint(const TSkinButton& c, int x, int y);
// Stores the value the pointer points at; true when the value changed.
bool ValueFromPoint(TSkinButton& c, int x, int y);
// Moves a dragged thumb to the pointer (straight, or along the arc).
void MoveThumbTo(TSkinButton& c, int x, int y);
// A click or drag on the slider; true when it changed the value.
bool FireSlider(TSkinButton& c, int x, int y, bool held);
// The parts of the track in the filled ("Down") look.
std::vector<SkinRect> SliderFillRects(const TSkinButton& c);

// Level bar.
// Stores the value (unclamped; negative means unknown) and renews the caption.
void StoreLevelValue(TSkinButton& c, int value);
// The level in percent of its range as the bar's caption shows it; none
// while unknown. Screen readers are given this too, never the raw value.
std::optional<int> LevelPercent(const TSkinButton& c);
QString LevelCaption(const TSkinButton& c);
int LevelFillPercent(const TSkinButton& c);
SkinRect LevelFillRect(const TSkinButton& c);

} // namespace halcyrix
