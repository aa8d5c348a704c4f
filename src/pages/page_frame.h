#pragma once

#include "pages/adv_page.h"
#include "pages/button_page.h"
#include "pages/dpi_page.h"
#include "pages/frame_controls.h"
#include "pages/home_page.h"
#include "pages/main_window.h"
#include "pages/page_host.h"
#include "skin/skin_geometry.h"

#include <QMenu>
#include <QShortcut>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace halcyrix {

struct AppState;
class DeviceLink;
class InterfaceLanguage;
class TSkin;
class UserDialogs;
struct TSkinButton;

// The main window's five skinned surfaces: the frame with its page tabs,
// profile buttons, common buttons, language menu and battery, and the four
// pages (home, button, advanced, CPI and light) inside it, each a `Page`.
// A page is built the first time it is shown or asked for, in the state of
// that moment; until then captions and refreshes pass it by.
class PageFrame : public PageHost {
public:
    enum Page { HomePage = 0, ButtonPage = 1, AdvPage = 2, DpiPage = 3 };

    PageFrame(PageRequests& requests, AppState& state, const InterfaceLanguage& language, DeviceLink& device,
              MainWindow& window, QString skinFolder);
    ~PageFrame() override;

    // The dialogs the pages open; until set, every dialog is cancelled.
    void SetDialogs(UserDialogs& dialogs) { dialogs_ = &dialogs; }

    // Builds the frame and the page shown first; false when the frame has
    // no picture or no page place (no skin), in which case the program
    // cannot show its window. Started to the tray (`shownPage` false), only
    // whether the frame can be built is found out: the frame is built when
    // the window is about to open, or asked for, and the page when it opens.
    bool BuildPages(bool shownPage = true);

    // While the window is hidden, a page not built yet is built when it opens.
    void SwitchPage(int page);
    // The page `step` tabs on from the shown one, round at the ends, as a
    // click on its tab does (Ctrl+Tab, Ctrl+Shift+Tab).
    void StepPage(int step);
    void SelectProfile(int profile);
    // Every page shows the active profile; the frame the battery.
    void RefreshPages();
    void RefreshBattery();

    void ReloadPages() override;
    void ShowActiveProfile() override;
    void ApplyCaptions() override;
    void MouseLeave() override;

    // Opens a menu just below a control, its items as wide as the control;
    // `closed` runs once it has closed.
    void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control, std::function<void()> closed = {});

    // The frame, built now if its building was put off; null without a skin.
    TSkin* Frame();
    // The frame if it is built, else null.
    TSkin* BuiltFrame() const { return frame_.get(); }
    // The page, built now if it was not yet.
    TSkin* Page(int page);
    // The page if it is built, else null.
    TSkin* BuiltPage(int page) const;
    QMenu& LanguageMenu() { return frameControls_.LanguageMenu(); }
    ButtonAssignmentPage& Buttons() { return buttonPage_; }
    int CurrentPage() const { return currentPage_; }

    // What the page controllers work with.
    PageRequests& Requests() const { return requests_; }
    MainWindow& Window() const { return window_; }
    AppState& State() const { return state_; }
    const InterfaceLanguage& Language() const { return language_; }
    DeviceLink& Device() const { return device_; }
    UserDialogs& Dialogs() const;
    const QString& SkinFolder() const { return skinFolder_; }

    // What opens the WWW and Help links.
    LinkOpener& Links() { return frameControls_.Links(); }

private:
    // The frame, then the pages in page order; null where none was built.
    std::array<TSkin*, 1 + MainWindow::kPageCount> Surfaces() const;
    bool BuildFrame();
    // Whether the frame's skin gives a picture and a page place, without
    // building it.
    bool FrameUsable() const;
    // A frame built late takes what reached the pages before it.
    void CatchUpFrame();
    TSkin& BuildPage(int page);
    // A page built late takes what the others were given before it.
    void CatchUp(halcyrix::Page& page, TSkin& surface);
    void ShowView(int page);
    void FrameControl(TSkin& surface, TSkinButton& control);
    void PageControl(halcyrix::Page& page, TSkin& surface, TSkinButton& control);

    PageRequests& requests_;
    AppState& state_;
    const InterfaceLanguage& language_;
    DeviceLink& device_;
    MainWindow& window_;
    QString skinFolder_;
    std::unique_ptr<TSkin> frame_;
    std::array<std::unique_ptr<TSkin>, MainWindow::kPageCount> pages_;
    SkinPoint pageOrigin_{};
    // What has reached the built surfaces so far, for a page built later.
    bool captioned_ = false, selected_ = false, refreshed_ = false, switched_ = false;
    bool frameDeferred_ = false;
    FrameControls frameControls_{*this};
    HomeSettingsPage homePage_{*this};
    ButtonAssignmentPage buttonPage_{*this, skinFolder_};
    AdvancedSettingsPage advPage_{*this};
    CpiLightPage dpiPage_{*this};
    // In page order.
    const std::array<halcyrix::Page*, MainWindow::kPageCount> contents_{&homePage_, &buttonPage_, &advPage_,
                                                                         &dpiPage_};
    UserDialogs* dialogs_ = nullptr;
    int currentPage_ = ButtonPage;
    QShortcut nextPage_{&window_};
    QShortcut previousPage_{&window_};
};

} // namespace halcyrix
