#pragma once

#include "pages/page.h"

namespace halcyrix {

class PageFrame;
class TSkin;
struct TSkinButton;

// The advanced page: report rate, a second set of CPI level radios, and the
// desktop mouse settings a profile carries (pointer speed, double-click
// time, wheel lines or one page, pointer precision and trails).

void BuildAdvancedPage(TSkin& adv);
void AdvancedPageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control);
// Every control from the shown profile.
void RefreshAdvancedPage(PageFrame& pages);
// The report-rate radio, then the CPI controls of both pages.
void RefreshReportRate(PageFrame& pages);

// The advanced page as the frame shows it, with the common controls.
class AdvancedSettingsPage final : public Page {
public:
    explicit AdvancedSettingsPage(PageFrame& pages) : pages_(pages) {}

    const char* SkinFile() const override { return "skin_adv_control.ini"; }
    void Build(TSkin& surface) override;
    void ApplyCaptions(TSkin& surface) override;
    void Refresh() override;
    void Control(TSkin& surface, TSkinButton& control) override { AdvancedPageCallback(pages_, surface, control); }

private:
    PageFrame& pages_;
};

} // namespace halcyrix
