#pragma once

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

} // namespace halcyrix
