#pragma once

#include "app/main_window.h"
#include "app/shell.h"

#include <QMenu>
#include <QString>

#include <array>
#include <memory>
#include <string_view>

namespace halcyrix {

class DeviceLink;
class TSkin;
struct TSkinButton;

// The main window's five skinned surfaces: the frame with its page tabs,
// profile buttons, common buttons, language menu and battery, and the four
// pages (home, button, advanced, CPI and light) inside it.
class PageFrame : public PageHost {
public:
    enum Page { HomePage = 0, ButtonPage = 1, AdvPage = 2, DpiPage = 3 };

    PageFrame(AppShell& shell, DeviceLink& device, MainWindow& window, QString skinFolder);
    ~PageFrame() override;

    // Builds the five surfaces; false when the frame has no page place (no
    // skin), in which case the program cannot show its window.
    bool BuildPages();

    void SwitchPage(int page);
    void SelectProfile(int profile);
    // Every page shows the active profile; the frame the battery.
    void RefreshPages();
    void RefreshBattery();

    void ReloadPages() override;
    void ApplyCaptions() override;
    void MouseLeave() override;

    TSkin* Frame() const { return frame_.get(); }
    TSkin* Page(int page) const;
    QMenu& LanguageMenu() { return languageMenu_; }
    int CurrentPage() const { return currentPage_; }

private:
    // The frame, then the pages in page order; null where none was built.
    std::array<TSkin*, 1 + MainWindow::kPageCount> Surfaces() const;
    void SetupCommonControls(TSkin& surface, int& group);
    void SetupFrame();
    void SetupCaptionLabels(TSkin& surface, const std::vector<std::string_view>& names);
    bool HandleCommonControl(TSkin& surface, TSkinButton& control);
    void FrameCallback(TSkin& surface, TSkinButton& control);
    void PageCallback(TSkin& surface, TSkinButton& control);
    void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control);
    void ApplyCommonCaptions(TSkin& surface);
    // The language items keep their own names whatever the interface
    // language, so the menu is built once.
    void BuildLanguageMenu();

    AppShell& shell_;
    DeviceLink& device_;
    MainWindow& window_;
    QString skinFolder_;
    std::unique_ptr<TSkin> frame_;
    std::array<std::unique_ptr<TSkin>, MainWindow::kPageCount> pages_;
    QMenu languageMenu_;
    int currentPage_ = ButtonPage;
};

} // namespace halcyrix
