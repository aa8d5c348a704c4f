#pragma once

#include "pages/page.h"

namespace halcyrix {

class PageFrame;
class TSkin;
struct TSkinButton;

// The CPI and light page: the six CPI levels (current, enabled, CPI and
// colour), the lighting, and the "CPI indicator" choice. Its refresh
// routines also keep the advanced page's level radios and the button page's
// light colour in step.

void BuildDpiPage(TSkin& dpi);
void DpiPageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control);

// Mode radios and DPICheck boxes here and on the advanced page, then the swatches.
void RefreshCpiControls(PageFrame& pages);
// The DPIColor swatches and their captions, then the light colour.
void RefreshColourSwatches(PageFrame& pages);
// "BreathLightColor" here and on the button page.
void RefreshLightColourSwatch(PageFrame& pages);
// The six CPI spins.
void RefreshCpiValues(PageFrame& pages);
// The lighting controls of the page.
void RefreshLighting(PageFrame& pages);
void ShowBrightness(TSkin* surface, int value);
void ShowBreathSpeed(TSkin* surface, int value);
// The colour dialog on swatch `index` (0..5, or -1 for the light colour);
// true when a colour was chosen and stored.
bool EditColour(PageFrame& pages, int index);

// The CPI and light page as the frame shows it, with the common captions.
class CpiLightPage final : public Page {
public:
    explicit CpiLightPage(PageFrame& pages) : pages_(pages) {}

    const char* SkinFile() const override { return "skin_dpi_control.ini"; }
    void Build(TSkin& surface) override { BuildDpiPage(surface); }
    void ApplyCaptions(TSkin& surface) override;
    void Refresh() override;
    void Control(TSkin& surface, TSkinButton& control) override { DpiPageCallback(pages_, surface, control); }

private:
    PageFrame& pages_;
};

} // namespace halcyrix
