#pragma once

#include "pages/page.h"

#include <QString>

namespace halcyrix {

class PageFrame;
class TSkin;
struct TSkinButton;

// The home page and the profile actions of every page: Load and Save of a
// profile file, Reset and Reset All to the factory settings. The home page
// also links the shown profile to a program (and says when this desktop
// cannot follow the program in front) and sets when the low-battery notice
// comes.

void BuildHomePage(TSkin& home);
void HomePageCallback(PageFrame& pages, TSkin& surface, TSkinButton& control);
// The linked program and the battery warning controls from the shown
// profile and the settings.
void RefreshHomePage(PageFrame& pages);
void ApplyHomeCaptions(PageFrame& pages);

enum class ProfileAction { Load, Save, Reset, ResetAll };
void RunProfileAction(PageFrame& pages, ProfileAction action);

class LowBatteryAlarm;
// Shows the low-battery notice through the tray when the alarm says it is
// due and the user wants it.
void CheckLowBattery(PageFrame& pages, LowBatteryAlarm& alarm);

// The low-battery notice in a language (0 English, 1 Simplified, 2
// Traditional Chinese): its title, and its message for a percentage.
QString LowBatteryTitle(int language);
QString LowBatteryMessage(int language, int percent);

// The home page as the frame shows it.
class HomeSettingsPage final : public Page {
public:
    explicit HomeSettingsPage(PageFrame& pages) : pages_(pages) {}

    const char* SkinFile() const override { return "skin_home_control.ini"; }
    void Build(TSkin& surface) override { BuildHomePage(surface); }
    void ApplyCaptions(TSkin&) override { ApplyHomeCaptions(pages_); }
    void Refresh() override { RefreshHomePage(pages_); }
    void Control(TSkin& surface, TSkinButton& control) override { HomePageCallback(pages_, surface, control); }

private:
    PageFrame& pages_;
};

} // namespace halcyrix
