#include "pages/page_frame.h"

#include "device/device_link.h"
#include "pages/accessible_names.h"
#include "pages/adv_page.h"
#include "pages/dpi_page.h"
#include "pages/home_page.h"
#include "pages/link_target.h"
#include "pages/user_dialogs.h"
#include "skin/skin.h"
#include "skin/skin_definition.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/skin_menu.h"
#include "state/app_state.h"
#include "texts/interface_language.h"


#include <algorithm>

namespace halcyrix {

namespace {

constexpr SkinColour kBlack = 0x000000;

const std::vector<std::string_view> kPageNames{"Home Page", "Button Page", "ADV Page", "DPI Page"};
const std::vector<std::string_view> kProfileControlNames{"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"};
const std::vector<std::string_view> kProfileNameControlNames{"Profile 1 name", "Profile 2 name", "Profile 3 name",
                                                              "Profile 4 name", "Profile 5 name"};
const std::vector<std::string_view> kFrameControlNames{
    "BUTTON_MIN", "BUTTON_EXIT", "BUTTON_OK", "BUTTON_APPLY", "BUTTON_CANCEL", "WWW",      "Help",
    "Create",     "Load",        "Save",      "Reset",        "Reset All",     "Language", "Page position",
    "Battery",    "BatteryImage"};
enum FrameControl {
    kMinimise, kExit, kOk, kApply, kCancel, kWww, kHelp, kCreate, kLoad, kSave, kReset, kResetAll, kLanguage,
};

constexpr const char* kFrameFile = "skin_config.ini";
// The frame's control whose place the pages take; a frame without it is no skin.
constexpr std::string_view kPagePlace = "Page position";
constexpr std::array<const char*, MainWindow::kPageCount> kPageFiles{
    "skin_home_control.ini", "skin_button_control.ini", "skin_adv_control.ini", "skin_dpi_control.ini"};

// Caption controls of the pages and the caption each shows.
struct CaptionOf {
    std::string_view control;
    int caption;
};
constexpr CaptionOf kAdvCaptions[] = {
    {"ReportRateCaption", 92}, {"ScrollSpeedCaption", 90}, {"RadioOnePageCaption", 120},
    {"DoubleClickSpeedCaption", 88}, {"EnhancePointCaption", 91}, {"PointSpeedCaption", 89},
    {"Lower Power", 110}, {"Moderate Power", 111}, {"High Power", 112}, {"ResetCaption", 118},
    {"ResetCaption1", 119}, {"PointVisibilityCaption", 121}, {"DisplayPointTrailsCaption", 122},
    {"DPIModeCaption", 93},
};
constexpr CaptionOf kDpiCaptions[] = {
    {"DPIModeCaption", 93}, {"BrightnessCaption", 96}, {"BreathingCaption", 97}, {"BreathLighFuncCaption", 98},
};
constexpr int kCaptionLanguage = 77, kCaptionVersion = 117, kCaptionProfile = 80, kCaptionMacroEdit = 116;
constexpr std::array<int, 4> kTabCaptions{113, 114, 115, 79};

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
    : requests_(requests), state_(state), language_(language), device_(device), links_([this](const QUrl& target) { TellLinkFailed(target); }),
      window_(window), skinFolder_(std::move(skinFolder))
{
    QObject::connect(&device_.Battery(), &BatteryIndicator::Changed, &window_, [this] { BatteryChanged(); });
    QObject::connect(&window_, &MainWindow::AboutToOpen, &window_, [this] { Frame(); });
    QObject::connect(&window_, &MainWindow::Opening, &window_, [this] { Page(currentPage_); });
    BuildLanguageMenu();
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
                                     [this](TSkin& s, TSkinButton& c) { FrameCallback(s, c); });
    frame_->ApplyWindowShape(kWhite);
    TSkinButton* place = frame_->FindControl(kPagePlace);
    // Without its picture the window would open invisible.
    if (place == nullptr || frame_->WorkImage().isNull()) {
        frame_.reset();
        return false;
    }
    pageOrigin_ = {place->MainZone.Bounds.Left, place->MainZone.Bounds.Top};
    place->Visible = false;
    SetupFrame();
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
    pages_[at] = std::make_unique<TSkin>(skinFolder_, kPageFiles[at], pageOrigin_.X, pageOrigin_.Y, &window_,
                                         &window_.PageView(page),
                                         [this, page](TSkin& s, TSkinButton& c) { PageCallback(page, s, c); });
    TSkin& surface = *pages_[at];
    // Drawn once, built and brought up to date, not again for every caption.
    surface.HoldRepaints();
    int group = 0;
    switch (page) {
    case HomePage: BuildHomePage(surface); break;
    case ButtonPage:
        SetupCommonControls(surface, group);
        buttonPage_.Build(surface, skinFolder_);
        break;
    case AdvPage:
        SetupCommonControls(surface, group);
        BuildAdvancedPage(surface);
        break;
    case DpiPage: BuildDpiPage(surface); break;
    default: break;
    }
    CatchUp(page, surface);
    surface.PaintAll();
    surface.ReleaseRepaints();
    // No pointer has been over it: a checked toggle takes its next click,
    // as on the pages the window's opening cleared.
    surface.MouseLeave();
    return surface;
}

void PageFrame::CatchUp(int page, TSkin& surface)
{
    // Captioned even before the first ApplyCaptions (the page shown at
    // start): it is then drawn once, with its texts, and the captions that
    // follow change nothing on it.
    if (page == ButtonPage)
        buttonPage_.RefreshButtonLabels(-1);
    ApplyPageCaptions(page, surface);
    RefreshColourSwatches(*this);  // the light swatches follow the CPI page's captions
    NameControls(*this);
    const int profile = State().Profiles.ActiveProfile;
    if (selected_ && profile >= 0 && profile < kProfileCount) {
        const std::string_view name = kProfileControlNames[static_cast<std::size_t>(profile)];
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

void PageFrame::SetupCommonControls(TSkin& surface, int& group)
{
    surface.SetEnabledList(kProfileNameControlNames, false);
    surface.MakeToggleList(kProfileControlNames, group++);
    for (const std::string_view name : {"BUTTON_OK", "BUTTON_CANCEL", "BUTTON_APPLY", "Save", "Load", "Reset",
                                        "Reset All", "Profile1", "Profile2", "Profile3", "Profile4", "Profile5"})
        surface.SetLabel(name, {}, 0, 8, kWhite, false, false, {});
}

void PageFrame::SetupFrame()
{
    TSkin& f = *frame_;
    int group = 0;
    SetupCommonControls(f, group);
    f.MakeToggleList(kPageNames, group++);
    const AppSettings& s = state_.Settings;
    f.MakeLevelBar("Battery", s.BatteryLowRaw, s.BatteryHighRaw, device_.Battery().BatteryValue(), 0, true, false);
    f.MakePicture("BatteryImage");
    f.SetLabel("Language", {}, -1, 8, kWhite, false, false, {});
    f.SetLabel("Version", {}, 1, 6, kWhite, true, false, {});
    for (const std::string_view tab : kPageNames)
        f.SetLabel(tab, {}, 0, 10, kBlack, false, false, {});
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
    frame_->SetChecked(kPageNames[static_cast<std::size_t>(page)], true);
    // The keyboard on a page that goes moves to the new page's tab rather
    // than wherever hiding the page would send it.
    for (int i = 0; i < MainWindow::kPageCount; ++i) {
        if (i != page && window_.PageView(i).hasFocus()) {
            window_.FrameView().setFocus(Qt::OtherFocusReason);
            frame_->SetKeyFocus(kPageNames[static_cast<std::size_t>(page)]);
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
    const std::string_view name = kPageNames[static_cast<std::size_t>(page)];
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
    const std::string_view name = kProfileControlNames[static_cast<std::size_t>(profile)];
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
    RefreshCpiValues(*this);
    RefreshReportRate(*this);
    RefreshBattery();
    RefreshAdvancedPage(*this);
    RefreshColourSwatches(*this);
    RefreshLighting(*this);
    RefreshHomePage(*this);
    buttonPage_.RefreshButtonLabels(-1);
}

void PageFrame::RefreshBattery()
{
    if (!frame_)
        return;
    const BatteryIndicator& battery = device_.Battery();
    frame_->SetLevelWarning("Battery", BatteryWarningPercent(state_.Profiles.Active().BatteryWarnLevel));
    frame_->SetLevelValue("Battery", battery.BatteryValue());
    frame_->ShowPicture("BatteryImage", skinFolder_, QString::fromStdString(battery.BatteryImageName()));
    const TSkinButton* bar = frame_->FindControl("Battery");
    const QString name = BatteryName(Language(), bar != nullptr ? bar->Caption : QString(), battery.Charging());
    frame_->SetAccessibleName("Battery", name);
}

void PageFrame::BatteryChanged()
{
    RefreshBattery();
    CheckLowBattery(*this, lowBattery_);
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

void PageFrame::ApplyCommonCaptions(TSkin& surface)
{
    const InterfaceLanguage& l = language_;
    const std::pair<std::string_view, int> common[] = {{"BUTTON_OK", 85}, {"BUTTON_CANCEL", 86}, {"BUTTON_APPLY", 87},
                                                       {"Save", 81},      {"Load", 82},          {"Reset", 83},
                                                       {"Reset All", 84}};
    for (const auto& [name, caption] : common)
        surface.SetCaption(name, l.Text(caption));
    for (int i = 0; i < kProfileCount; ++i)
        surface.SetCaption(kProfileControlNames[static_cast<std::size_t>(i)],
                           l.Text(kCaptionProfile) + QLatin1Char(' ') + QString::number(i + 1));
}

void PageFrame::ApplyCaptions()
{
    const InterfaceLanguage& l = language_;
    captioned_ = true;
    // Each surface draws its changed controls once, when all texts are in.
    const auto surfaces = Surfaces();
    for (TSkin* surface : surfaces) {
        if (surface != nullptr)
            surface->HoldRepaints();
    }
    buttonPage_.ApplyCaptions();
    if (frame_) {
        ApplyCommonCaptions(*frame_);
        frame_->SetCaption("Language", l.Text(kCaptionLanguage));
        for (std::size_t i = 0; i < kPageNames.size(); ++i)
            frame_->SetCaption(kPageNames[i], l.Text(kTabCaptions[i]));
        frame_->SetCaption("Version", l.Text(kCaptionVersion) + QStringLiteral(HALCYRIX_VERSION));
        frame_->PaintAll();
    }
    for (int page = 0; page < MainWindow::kPageCount; ++page) {
        if (TSkin* surface = BuiltPage(page))
            ApplyPageCaptions(page, *surface);
    }
    for (TSkin* surface : surfaces) {
        if (surface != nullptr)
            surface->ReleaseRepaints();
    }
    RefreshColourSwatches(*this);  // their names and colours' names
    NameControls(*this);
    RefreshBattery();
}

void PageFrame::ApplyPageCaptions(int page, TSkin& surface)
{
    const InterfaceLanguage& l = language_;
    switch (page) {
    case HomePage: ApplyHomeCaptions(*this); return;
    case ButtonPage:
        ApplyCommonCaptions(surface);
        surface.SetCaption("Macro Edit", l.Text(kCaptionMacroEdit));
        break;
    case AdvPage:
        ApplyCommonCaptions(surface);
        for (const CaptionOf& c : kAdvCaptions)
            surface.SetCaption(c.control, l.Text(c.caption));
        break;
    case DpiPage:
        ApplyCommonCaptions(surface);
        for (const CaptionOf& c : kDpiCaptions)
            surface.SetCaption(c.control, l.Text(c.caption));
        RefreshColourSwatches(*this);  // the colour captions follow the indicator
        break;
    default: return;
    }
    surface.PaintAll();
}

void PageFrame::BuildLanguageMenu()
{
    languageMenu_.clear();
    // Each language keeps its own name, whatever the current one.
    for (const CaptionLanguage language :
         {CaptionLanguage::English, CaptionLanguage::SimplifiedChinese, CaptionLanguage::TraditionalChinese}) {
        QAction* item = languageMenu_.addAction(InterfaceLanguage::TextIn(language, kCaptionLanguage));
        const int tag = static_cast<int>(language);
        QObject::connect(item, &QAction::triggered, &window_, [this, tag] { requests_.ChangeLanguage(tag); });
    }
}

bool PageFrame::HandleCommonControl(TSkin&, TSkinButton& control)
{
    if (const int profile = IndexOfName(control.Name, kProfileControlNames); profile >= 0) {
        SelectProfile(profile);
        return true;
    }
    switch (IndexOfName(control.Name, kFrameControlNames)) {
    case kOk:
        requests_.ApplyProfile(true);
        return true;
    case kApply:
        requests_.ApplyProfile(false);
        return false;
    case kCancel:
        requests_.CloseMainWindow();
        return true;
    case kLoad:
        RunProfileAction(*this, ProfileAction::Load);
        return true;
    case kSave:
        RunProfileAction(*this, ProfileAction::Save);
        return true;
    case kReset:
        RunProfileAction(*this, ProfileAction::Reset);
        return true;
    case kResetAll:
        RunProfileAction(*this, ProfileAction::ResetAll);
        return true;
    default:
        return false;
    }
}

void PageFrame::FrameCallback(TSkin& surface, TSkinButton& control)
{
    if (HandleCommonControl(surface, control))
        return;
    if (const int page = IndexOfName(control.Name, kPageNames); page >= 0) {
        SwitchPage(page);
        return;
    }
    const AppSettings& s = state_.Settings;
    switch (IndexOfName(control.Name, kFrameControlNames)) {
    case kMinimise:
        requests_.MinimizeMainWindow();
        break;
    case kExit:
        requests_.CloseMainWindow();
        break;
    case kWww:
    case kHelp: {
        const std::string& link = control.Name == "WWW" ? s.WwwLink : s.HelpLink;
        const QUrl target = LinkTarget(QString::fromStdString(link),
                                       QString::fromStdString(state_.Folders.ExeFolder.string()));
        links_.Open(target);
        break;
    }
    case kLanguage:
        PopupAtControl(languageMenu_, surface, control, [this] { MouseLeave(); });
        break;
    default:
        break;
    }
}

void PageFrame::TellLinkFailed(const QUrl& target)
{
    // Three languages, as the caption tables; this text is not among them.
    static const char* const kText[] = {"This desktop could not open the link.", "此桌面无法打开该链接。",
                                        "此桌面無法開啟該連結。"};
    const int language = static_cast<int>(Language().Current());
    Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"),
                          QString::fromUtf8(kText[language >= 0 && language <= 2 ? language : 0]), {},
                          target.isLocalFile() ? target.toLocalFile() : target.toDisplayString());
}

void PageFrame::PageCallback(int page, TSkin& surface, TSkinButton& control)
{
    if (HandleCommonControl(surface, control))
        return;
    switch (page) {
    case HomePage: HomePageCallback(*this, surface, control); break;
    case ButtonPage: buttonPage_.Callback(surface, control); break;
    case AdvPage: AdvancedPageCallback(*this, surface, control); break;
    case DpiPage: DpiPageCallback(*this, surface, control); break;
    default: break;
    }
}

void PageFrame::PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control, std::function<void()> closed)
{
    halcyrix::PopupAtControl(menu, surface, control, std::move(closed));
}

} // namespace halcyrix
