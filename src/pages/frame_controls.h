#pragma once

#include "device/low_battery_alarm.h"
#include "pages/link_opener.h"

#include <QMenu>

#include <string_view>

class QUrl;

namespace halcyrix {

class PageFrame;
class TSkin;
struct TSkinButton;

// The frame's own controls: the page tabs, the window's buttons, the WWW
// and Help links, the language menu, the version and the battery gauge.
class FrameControls {
public:
    explicit FrameControls(PageFrame& pages);

    void Setup(TSkin& frame);
    void ApplyCaptions(TSkin& frame);
    // A click on a frame control that is not a common one.
    void Control(TSkin& frame, TSkinButton& control);
    void RefreshBattery(TSkin& frame);
    // A new battery reading: the gauge, then the low-battery notice if due.
    void BatteryChanged();

    QMenu& LanguageMenu() { return languageMenu_; }
    LinkOpener& Links() { return links_; }

private:
    // The language items keep their own names whatever the interface
    // language, so the menu is built once.
    void BuildLanguageMenu();
    void TellLinkFailed(const QUrl& target);

    PageFrame& pages_;
    LinkOpener links_;
    QMenu languageMenu_;
    LowBatteryAlarm lowBattery_;
};

// The tab of page 0..3 on the frame.
std::string_view TabName(int page);

} // namespace halcyrix
