#include "pages/page_frame.h"

#include "device/device_link.h"
#include "pages/accessible_names.h"
#include "pages/common_controls.h"
#include "pages/user_dialogs.h"
#include "skin/skin.h"
#include "skin/skin_definition.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/skin_menu.h"
#include "state/app_state.h"

#include <algorithm>

namespace halcyrix {

namespace {

constexpr const char* kFrameFile = "skin_config.ini";
// The frame's control whose place the pages take; a frame without it is no skin.
constexpr std::string_view kPagePlace = "Page position";

// Every dialog cancelled: what the pages meet before the program gives them its dialogs.
class NoDialogs final : public UserDialogs {
public:
    std::optional<QColor> ChooseColour(const QColor&) override { return std::nullopt; }
    QString OpenProfileFile(const QString&) override { return {}; }
    QString SaveProfileFile(const QString&) override { return {}; }
    QString ChooseProgram(const QString&, const QString&) override { return {}; }
    int ShowMessage(const QString&, const QString&, const QString&, const QString&) override { return 2; }
    int RunSetupDialog(int, const QString&, ButtonSlot&) override { return 2; }
};

} // namespace

PageFrame::PageFrame(PageRequests& requests, AppState& state, const InterfaceLanguage& language, DeviceLink& device,
                     MainWindow& window, QString skinFolder)
    : requests_(requests), state_(state), language_(language), device_(device), window_(window),
      skinFolder_(std::move(skinFolder))
{
    QObject::connect(&device_.Battery(), &BatteryIndicator::Changed, &window_,
                     [this] { frameControls_.BatteryChanged(); });
    QObject::connect(&window_, &MainWindow::AboutToOpen, &window_, [this] { Frame(); });
    QObject::connect(&window_, &MainWindow::Opening, &window_, [this] { Page(currentPage_); });
    // X11 reports Ctrl+Shift+Tab as Backtab.
    nextPage_.setKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    previousPage_.setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    QObject::connect(&nextPage_, &QShortcut::activated, &nextPage_, [this] { StepPage(1); });
    QObject::connect(&previousPage_, &QShortcut::activated, &previousPage_, [this] { StepPage(-1); });
}

PageFrame::~PageFrame() = default;

UserDialogs& PageFrame::Dialogs() const
{
    static NoDialogs none;
    return dialogs_ != nullptr ? *dialogs_ : none;
}

std::array<TSkin*, 1 + MainWindow::kPageCount> PageFrame::Surfaces() const
{
    return {frame_.get(), pages_[0].get(), pages_[1].get(), pages_[2].get(), pages_[3].get()};
}

TSkin* PageFrame::BuiltPage(int page) const
{
    return page >= 0 && page < MainWindow::kPageCount ? pages_[static_cast<std::size_t>(page)].get() : nullptr;
}

TSkin* PageFrame::Frame()
{
    if (frameDeferred_) {
        frameDeferred_ = false;
        if (BuildFrame())
            CatchUpFrame();
    }
    return frame_.get();
}

TSkin* PageFrame::Page(int page)
{
    if (page < 0 || page >= MainWindow::kPageCount || Frame() == nullptr)
        return nullptr;
    if (TSkin* built = BuiltPage(page))
        return built;
    return &BuildPage(page);
}

bool PageFrame::BuildPages(bool shownPage)
{
    frame_.reset();
    for (auto& page : pages_)
        page.reset();
    captioned_ = selected_ = refreshed_ = switched_ = false;
    frameDeferred_ = false;
    if (!shownPage) {
        frameDeferred_ = FrameUsable();
        return frameDeferred_;
    }
    if (!BuildFrame())
        return false;
    BuildPage(currentPage_);
    return true;
}

bool PageFrame::FrameUsable() const
{
    const SkinDefinition definition = ReadSkinDefinition((skinFolder_ + kFrameFile).toStdString());
    const bool hasPlace = std::any_of(definition.Controls.begin(), definition.Controls.end(),
                                      [](const ControlLine& line) { return line.Name == kPagePlace; });
    return hasPlace && !definition.Normal.empty()
        && SkinImageLoads(skinFolder_ + QString::fromStdString(definition.Normal));
}

bool PageFrame::BuildFrame()
{
    frame_ = std::make_unique<TSkin>(skinFolder_, kFrameFile, 0, 0, &window_, &window_.FrameView(),
                                     [this](TSkin& s, TSkinButton& c) { FrameControl(s, c); });
    frame_->ApplyWindowShape(kWhite);
    TSkinButton* place = frame_->FindControl(kPagePlace);
    // Without its picture the window would open invisible.
    if (place == nullptr || frame_->WorkImage().isNull()) {
        frame_.reset();
        return false;
    }
    pageOrigin_ = {place->MainZone.Bounds.Left, place->MainZone.Bounds.Top};
    place->Visible = false;
    frameControls_.Setup(*frame_);
    window_.setFixedSize(window_.FrameView().size());
    frame_->PaintAll();
    ShowView(currentPage_);
    return true;
}

void PageFrame::CatchUpFrame()
{
    window_.CentreOnScreen();
    if (captioned_)
        ApplyCaptions();
    if (selected_)
        SelectProfile(State().Profiles.ActiveProfile);
    if (switched_)
        SwitchPage(currentPage_);
    RefreshBattery();
}

TSkin& PageFrame::BuildPage(int page)
{
    const auto at = static_cast<std::size_t>(page);
    halcyrix::Page& content = *contents_[at];
    pages_[at] = std::make_unique<TSkin>(skinFolder_, content.SkinFile(), pageOrigin_.X, pageOrigin_.Y, &window_,
                                         &window_.PageView(page), [this, &content](TSkin& s, TSkinButton& c) {
                                             PageControl(content, s, c);
                                         });
    TSkin& surface = *pages_[at];
    // Drawn once, built and brought up to date, not again for every caption.
    surface.HoldRepaints();
    content.Build(surface);
    CatchUp(content, surface);
    surface.PaintAll();
    surface.ReleaseRepaints();
    // No pointer has been over it: a checked toggle takes its next click,
    // as on the pages the window's opening cleared.
    surface.MouseLeave();
    return surface;
}

void PageFrame::CatchUp(halcyrix::Page& page, TSkin& surface)
{
    // Captioned even before the first ApplyCaptions (the page shown at
    // start): it is then drawn once, with its texts, and the captions that
    // follow change nothing on it.
    page.ApplyCaptions(surface);
    RefreshColourSwatches(*this);  // the light swatches follow the CPI page's captions
    NameControls(*this);
    const int profile = State().Profiles.ActiveProfile;
    if (selected_ && profile >= 0 && profile < kProfileCount) {
        const std::string_view name = ProfileControlName(profile);
        if (!surface.IsChecked(name))
            surface.SetChecked(name, true);
    }
    if (refreshed_)
        RefreshPages();
}

void PageFrame::ShowView(int page)
{
    // Only the shown page is in the window for assistive technology.
    for (int i = 0; i < MainWindow::kPageCount; ++i)
        window_.PageView(i).setVisible(i == page);
}

void PageFrame::SwitchPage(int page)
{
    if (page < 0 || page >= MainWindow::kPageCount)
        return;
    switched_ = true;
    if (!frame_) {
        currentPage_ = page;  // shown when the frame is built
        return;
    }
    // A hidden window builds its page when it opens (a start to the tray builds none).
    if (window_.isVisible())
        Page(page);
    frame_->SetChecked(TabName(page), true);
    // The keyboard on a page that goes moves to the new page's tab rather
    // than wherever hiding the page would send it.
    for (int i = 0; i < MainWindow::kPageCount; ++i) {
        if (i != page && window_.PageView(i).hasFocus()) {
            window_.FrameView().setFocus(Qt::OtherFocusReason);
            frame_->SetKeyFocus(TabName(page));
        }
    }
    window_.PageView(page).raise();
    ShowView(page);
    currentPage_ = page;
}

void PageFrame::StepPage(int step)
{
    if (!frame_)
        return;
    const int page = ((currentPage_ + step) % MainWindow::kPageCount + MainWindow::kPageCount) % MainWindow::kPageCount;
    const std::string_view name = TabName(page);
    TSkinButton* tab = frame_->FindControl(name);
    if (tab == nullptr)
        return;
    frame_->Press(*tab);
    // The keyboard goes to the new page's tab, so that it is what a screen
    // reader names, not the control of the page that went.
    if (window_.isActiveWindow() && currentPage_ == page)
        FocusFirstOf(window_.FrameView(), {name});
}

void PageFrame::SelectProfile(int profile)
{
    if (profile < 0 || profile >= kProfileCount)
        return;
    const std::string_view name = ProfileControlName(profile);
    for (TSkin* surface : Surfaces()) {
        if (surface != nullptr && !surface->IsChecked(name))
            surface->SetChecked(name, true);
    }
    state_.Profiles.ActiveProfile = profile;
    selected_ = true;
    RefreshPages();
}

void PageFrame::RefreshPages()
{
    refreshed_ = true;
    RefreshBattery();
    for (halcyrix::Page* page : contents_)
        page->Refresh();
}

void PageFrame::RefreshBattery()
{
    if (frame_)
        frameControls_.RefreshBattery(*frame_);
}

void PageFrame::ReloadPages()
{
    SelectProfile(state_.Profiles.ActiveProfile);  // which refreshes the pages
    SwitchPage(ButtonPage);
}

void PageFrame::ShowActiveProfile()
{
    SelectProfile(state_.Profiles.ActiveProfile);  // which refreshes the pages
}

void PageFrame::MouseLeave()
{
    for (TSkin* surface : Surfaces()) {
        if (surface != nullptr)
            surface->MouseLeave();
    }
}

void PageFrame::ApplyCaptions()
{
    captioned_ = true;
    // Each surface draws its changed controls once, when all texts are in.
    const auto surfaces = Surfaces();
    for (TSkin* surface : surfaces) {
        if (surface != nullptr)
            surface->HoldRepaints();
    }
    for (halcyrix::Page* page : contents_)
        page->ApplyOwnCaptions();
    if (frame_)
        frameControls_.ApplyCaptions(*frame_);
    for (int page = 0; page < MainWindow::kPageCount; ++page) {
        if (TSkin* surface = BuiltPage(page))
            contents_[static_cast<std::size_t>(page)]->ApplyCaptions(*surface);
    }
    for (TSkin* surface : surfaces) {
        if (surface != nullptr)
            surface->ReleaseRepaints();
    }
    RefreshColourSwatches(*this);  // their names and colours' names
    NameControls(*this);
    RefreshBattery();
}

void PageFrame::FrameControl(TSkin& surface, TSkinButton& control)
{
    if (!HandleCommonControl(*this, control))
        frameControls_.Control(surface, control);
}

void PageFrame::PageControl(halcyrix::Page& page, TSkin& surface, TSkinButton& control)
{
    if (!HandleCommonControl(*this, control))
        page.Control(surface, control);
}

void PageFrame::PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control, std::function<void()> closed)
{
    halcyrix::PopupAtControl(menu, surface, control, std::move(closed));
}

} // namespace halcyrix
