#include "skin/skin.h"

#include "skin/skin_accessible.h"
#include "skin/skin_image_view.h"
#include "skin/skin_definition.h"
#include "skin/skin_focus.h"
#include "skin/value_controls.h"
#include "skin/window_mask.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <utility>
#include <vector>

namespace halcyrix {

namespace {

constexpr int kHoverIntervalMs = 100;

// Where the platform knows the cursor anywhere on the screen; on Wayland a
// client learns it only while the pointer is over one of its windows.
bool CursorKnownEverywhere()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Where a control may draw from the looks: its place, and the centre of its
// ring, from which a round slider's fill reaches out.
SkinRect LookArea(const ControlLine& line)
{
    const SkinRect place{line.X, line.Y, line.X + line.W, line.Y + line.H};
    if (line.Cx < 0 || line.Cy < 0)
        return place;
    return Union(place, {line.Cx, line.Cy, line.Cx + 1, line.Cy + 1});
}

} // namespace

TSkin::TSkin(const QString& skinFolder, const QString& fileName, int left, int top, QWidget* ownerForm,
             SkinImageView* targetImage, PageCallback callback, LookKeeping keeping)
    : keeping_(keeping), callback_(std::move(callback)), ownerForm_(ownerForm), targetImage_(targetImage)
{
    hoverTimer_.setInterval(kHoverIntervalMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &TSkin::HoverTick);
    if (targetImage_ != nullptr) {
        targetImage_->SetClient(this);
        InstallSkinAccessibility();
        ratio_ = halcyrix::DrawingRatio(targetImage_->devicePixelRatioF());
    }

    const SkinDefinition definition = ReadSkinDefinition((skinFolder + fileName).toStdString());
    const auto file = [&](const std::string& name) {
        return name.empty() ? QString() : skinFolder + QString::fromStdString(name);
    };
    maskPath_ = skinFolder + QString::fromStdString(definition.Mask);
    lookFiles_[static_cast<int>(Look::Normal)] = file(definition.Normal);
    lookFiles_[static_cast<int>(Look::Over)] = file(definition.Over);
    lookFiles_[static_cast<int>(Look::Down)] = file(definition.Down);
    lookFiles_[static_cast<int>(Look::Disable)] = file(definition.Disable);
    thumbFile_ = skinFolder + QStringLiteral("scroll_arrow_down.bmp");
    startPoint_ = definition.StartPoint;
    for (const ControlLine& line : definition.Controls)
        lookAreas_.push_back(LookArea(line));
    LoadPictures();

    for (const ControlLine& line : definition.Controls) {
        auto control = std::make_unique<TSkinButton>(line);
        if (!workImage_.isNull()) {
            // Nothing is drawn yet: the work image is the normal look.
            const SkinPoint centre = ToDevice(SkinPoint{line.X + line.W / 2, line.Y + line.H / 2}, ratio_);
            control->BackColour = PixelAt(workImage_, centre.X, centre.Y);
            control->TextColour = InvertColour(control->BackColour);
        }
        controls_.push_back(std::move(control));
    }

    if (targetImage_ != nullptr) {
        targetImage_->ShowImage(&workImage_);
        targetImage_->move(left, top);
    }
}

TSkin::~TSkin()
{
    hoverTimer_.stop();
    if (targetImage_ != nullptr) {
        AnnounceControlsGone(*targetImage_);
        targetImage_->SetClient(nullptr);
        // The image keeps showing the last picture, now as its own.
        targetImage_->SetPicture(workImage_);
    }
}

void TSkin::LoadPictures()
{
    // Everything the surface draws from, in one place: the looks, the thumb,
    // the controls' own pictures and the pictures shown in picture places,
    // all from the skin's set for the drawing ratio.
    budget_ = PixelBudget();
    stateImages_.clear();
    const auto look = [&](Look which) {
        const QString& path = lookFiles_[static_cast<int>(which)];
        return path.isEmpty() ? QImage() : LoadDevicePicture(path, ratio_, &budget_);
    };
    // The normal look straight into the picture shown, its control places
    // kept to draw the controls back; the other looks only there.
    workImage_ = look(Look::Normal);
    std::vector<SkinRect> areas;
    if (keeping_ == LookKeeping::Whole) {
        areas.push_back({0, 0, kMaxImageSide, kMaxImageSide});
    } else {
        for (const SkinRect& area : lookAreas_)
            areas.push_back(Device(area));
    }
    // `decoded`: the look already decoded (and paid for), else null.
    const auto parts = [&](Look which, const QImage* decoded) {
        const QString& path = lookFiles_[static_cast<int>(which)];
        // A look already decoded is cut from memory. A bitmap already of
        // the device's size is read only where the controls are, when they
        // are first drawn; any other picture is decoded whole and cut.
        if (decoded != nullptr)
            return LookParts(*decoded, areas);
        const int set = PictureSetFor(ratio_);
        if (keeping_ == LookKeeping::ControlAreas && !path.isEmpty() && set == ratio_) {
            if (auto file = BitmapFile::Open(PictureSetFile(path, set), budget_.Left())) {
                budget_.Spend(std::int64_t{file->Size().width()} * file->Size().height());
                return LookParts(std::move(*file), areas);
            }
        }
        return LookParts(look(which), areas);
    };
    normalLook_ = workImage_.isNull() ? LookParts() : parts(Look::Normal, &workImage_);
    // One look at a time, let go as soon as its parts are out.
    overLook_ = parts(Look::Over, nullptr);
    downLook_ = parts(Look::Down, nullptr);
    disableLook_ = parts(Look::Disable, nullptr);
    // Pixel for pixel: its transparent colour must stay exact.
    thumbImage_ = LoadDevicePicture(thumbFile_, ratio_, &budget_, Resample::Exact);
    thumbKey_ = thumbImage_.isNull() ? 0 : PixelAt(thumbImage_, 0, thumbImage_.height() / 2);
    for (auto& c : controls_)
        LoadOwnImages(*c);
    for (auto& c : controls_) {
        if (!c->PictureFile.isEmpty())
            DrawPicture(*c);
    }
}

void TSkin::SetDeviceRatio(double windowRatio)
{
    const double ratio = halcyrix::DrawingRatio(windowRatio);
    if (ratio == ratio_)
        return;
    ratio_ = ratio;
    LoadPictures();
    const QSize thumb = thumbImage_.deviceIndependentSize().toSize();
    for (auto& c : controls_) {
        if (c->Kind == ckSlider && c->SubCapture == nullptr)
            SizeThumb(*c, thumb.width(), thumb.height());
    }
    if (targetImage_ != nullptr)
        targetImage_->ShowImage(&workImage_);
    if (shapeColour_)
        ApplyWindowShape(*shapeColour_);
    PaintAll();
}

SkinRect TSkin::Device(const SkinRect& r) const { return ToDevice(r, ratio_); }

void TSkin::PaintAll()
{
    for (auto& c : controls_)
        PaintControl(*c);
    Present(true);
    if (holding_)
        announced_.insert(announced_.end(), held_.begin(), held_.end());
    held_.clear();
}

void TSkin::HoldRepaints() { holding_ = true; }

void TSkin::ReleaseRepaints()
{
    if (!holding_)
        return;
    holding_ = false;
    const auto held = std::exchange(held_, {});
    const auto announced = std::exchange(announced_, {});
    for (TSkinButton* c : held)
        PaintControl(*c);
    Present(false);
    for (const auto* list : {&announced, &held}) {
        for (const TSkinButton* c : *list)
            Announce(*c);
    }
}

void TSkin::Present(bool force)
{
    if (targetImage_ != nullptr) {
        if (force)
            targetImage_->Refresh(QRect(QPoint(0, 0), workImage_.deviceIndependentSize().toSize()));
        else if (dirty_)
            targetImage_->Refresh(QRect(dirtyArea_.Left, dirtyArea_.Top, dirtyArea_.Width(), dirtyArea_.Height()));
    }
    dirty_ = false;
    dirtyArea_ = {};
}

namespace {

// The mask's runs from the file of picture set `set`; nothing when that file
// gives no picture.
std::optional<std::vector<SkinRect>> MaskRuns(const QString& path, int set, SkinColour transparent)
{
    if (const auto file = BitmapFile::Open(path, kMaxImagePixels)) {
        if (auto runs = OpaqueRuns(*file, transparent, set))
            return runs;
    }
    const QImage mask = LoadSkinImage(path);
    if (mask.isNull())
        return std::nullopt;
    return OpaqueRuns(mask, transparent, set);
}

} // namespace

QRegion TSkin::WindowRegion(SkinColour transparent) const
{
    // A window is shaped in skin pixels; a finer mask gives every skin pixel
    // that any of its own pixels covers. The picture sets are tried as
    // LoadPictureOfSet tries them.
    const int set = PictureSetFor(ratio_);
    auto runs = set > 1 ? MaskRuns(PictureSetFile(maskPath_, set), set, transparent) : std::nullopt;
    if (!runs)
        runs = MaskRuns(maskPath_, 1, transparent);
    if (!runs)
        return {};
    std::vector<QRect> rects;
    rects.reserve(runs->size());
    for (const SkinRect& r : *runs)
        rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

bool TSkin::ApplyWindowShape(SkinColour transparent)
{
    if (ownerForm_ == nullptr)
        return false;
    shapeColour_ = transparent;
    // A mask limits only input on Wayland: the cut-away pixels must also be
    // transparent for the shape to be seen, which a window can only be told
    // before it first shows.
    if (!CursorKnownEverywhere() && !ownerForm_->testAttribute(Qt::WA_WState_Created))
        ownerForm_->setAttribute(Qt::WA_TranslucentBackground);
    const QRegion region = WindowRegion(transparent);
    // No mask: the window is its full rectangle, whatever shape it had before.
    if (region.isEmpty())
        ownerForm_->clearMask();
    else
        ownerForm_->setMask(region);
    if (targetImage_ != nullptr)
        targetImage_->SetVisibleRegion(region);
    return true;
}

void TSkin::BringToFront()
{
    if (targetImage_ != nullptr)
        targetImage_->raise();
}

void TSkin::MouseLeave() { ProcessMouse(0, 0, false, false); }

void TSkin::HandleMouse(int x, int y, bool leftDown, bool press)
{
    // An event of the view means the pointer is over this window, active or
    // not: a press on an inactive window acts like any press and brings the
    // window forward.
    const bool foreground = ownerForm_ != nullptr;
    if (press && foreground && !ownerForm_->isActiveWindow())
        ownerForm_->activateWindow();
    // A press while an earlier one still holds the surface: that one's
    // release went elsewhere (the window system keeps it after moving the
    // window itself), so the surface starts afresh.
    if (press && (dragging_ || captured_ != nullptr || backgroundPress_))
        MouseLeave();
    // The mouse is back: focus rings go until the keyboard is used again.
    if (press && targetImage_ != nullptr)
        SetKeyboardMode(*targetImage_, false);
    leftDown_ = leftDown;
    ProcessMouse(x, y, foreground, leftDown);
}

void TSkin::PointerEntered(int x, int y)
{
    // Only the hover: a press under way goes on with the motions that come,
    // and the enter's idea of the buttons may be one a window move kept.
    if (captured_ != nullptr || dragging_ || backgroundPress_)
        return;
    HandleMouse(x, y, false, false);
}

void TSkin::PointerLeft()
{
    hoverTimer_.stop();
    pointerHere_ = false;
    // A control pressed or a window dragged keeps the pointer until the
    // release, wherever the pointer goes.
    if (captured_ == nullptr && !dragging_ && !backgroundPress_)
        MouseLeave();
}

void TSkin::Repaint(TSkinButton& c)
{
    if (holding_) {
        std::erase(held_, &c);
        held_.push_back(&c);
        return;
    }
    PaintControl(c);
    Present(false);
    Announce(c);
}

void TSkin::Announce(const TSkinButton& c)
{
    if (targetImage_ != nullptr)
        AnnounceControl(*targetImage_, c);
}

void TSkin::Fire(TSkinButton& c)
{
    Repaint(c);
    if (callback_)
        callback_(*this, c);
}

bool TSkin::StartSystemMove()
{
    QWindow* window = ownerForm_ != nullptr ? ownerForm_->windowHandle() : nullptr;
    return window != nullptr && window->startSystemMove();
}

void TSkin::BeginWindowMove()
{
    backgroundPress_.reset();
    // The window system moves it where it can, and then keeps the release,
    // so there is no drag to end here; elsewhere the surface moves it with
    // the cursor, from where the press was.
    if (StartSystemMove())
        return;
    dragging_ = true;
    MoveOwnerWithCursor();
}

void TSkin::MoveOwnerWithCursor()
{
    const QPoint cursor = QCursor::pos();
    if (ownerForm_ == nullptr || (cursor.x() == dragLast_.X && cursor.y() == dragLast_.Y))
        return;
    ownerForm_->move(ownerForm_->pos() + QPoint(cursor.x() - dragLast_.X, cursor.y() - dragLast_.Y));
    dragLast_ = {cursor.x(), cursor.y()};
}

void TSkin::ProcessMouse(int x, int y, bool foreground, bool leftDown)
{
    const PointerState pointer{x, y, leftDown, foreground};
    const bool held = pointer.Held();
    pointerHere_ = foreground;

    // 1-2: dragging the window by its background.
    if (!held) {
        dragging_ = false;
        backgroundPress_.reset();
    }
    if (dragging_) {
        MoveOwnerWithCursor();
        hoverTimer_.stop();
        return;
    }
    if (backgroundPress_) {
        const int distance = std::abs(x - backgroundPress_->X) + std::abs(y - backgroundPress_->Y);
        if (distance >= QGuiApplication::styleHints()->startDragDistance())
            BeginWindowMove();
        hoverTimer_.stop();
        return;
    }

    bool wantHover = false;
    if (captured_ != nullptr) {
        // 3: the control holding the mouse gets every update alone.
        if (UpdateControl(*captured_, pointer)) {
            PaintControl(*captured_);
            captured_->Changed = false;
        }
        if (!captured_->MainZone.Held)
            captured_ = nullptr;
    } else {
        // 4: every control; those that lost the hover are drawn before
        // those that gained it.
        for (auto& c : controls_) {
            if (UpdateControl(*c, pointer) && !c->MainZone.Hover) {
                PaintControl(*c);
                c->Changed = false;
            }
            if (c->Visible && c->MainZone.Hover && !c->MainZone.Clicked && !c->MainZone.Held)
                wantHover = true;
            if (captured_ == nullptr && c->MainZone.Held)
                captured_ = c.get();
        }
        for (auto& c : controls_) {
            if (std::exchange(c->Changed, false))
                PaintControl(*c);
        }
        // A press on the background moves the window once the pointer moves
        // with the button held. Not on the press itself: a window system
        // that begins a move then may miss a release that comes with the
        // press (a tap, a busy moment) and leave the window stuck to the
        // pointer.
        if (held && captured_ == nullptr) {
            backgroundPress_ = SkinPoint{x, y};
            const QPoint cursor = QCursor::pos();
            dragLast_ = {cursor.x(), cursor.y()};
        }
    }

    Present(false);  // 5

    // 6: fire the completed actions.
    bool calledBack = false;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        TSkinButton& c = *controls_[i];
        if (!std::exchange(c.MainZone.Clicked, false) || !c.Enabled)
            continue;
        if (!FireCounts(c, x, y, held))
            continue;
        // A click moves the keyboard's control too, where the surface has the focus.
        if (targetImage_ != nullptr && targetImage_->hasFocus() && TakesKeyboardFocus(c))
            SetKeyFocus(c.Name);
        Fire(c);
        calledBack = callback_ != nullptr;
    }
    if (calledBack && !held)
        MouseLeave();

    // 7: the timer keeps its 100 ms rhythm while it is wanted.
    if (!wantHover)
        hoverTimer_.stop();
    else if (!hoverTimer_.isActive())
        hoverTimer_.start();
}

bool TSkin::FireCounts(TSkinButton& c, int x, int y, bool held)
{
    switch (c.Kind) {
    case ckButton:
    case ckSwatch:
        return true;
    case ckToggle:
        if (c.Group < 0) {
            ApplyChecked(c, !c.Checked);
            return true;
        }
        if (c.Checked)
            return false;
        ApplyChecked(c, true);
        return true;
    case ckSpin:
        return FireSpin(c);
    case ckSlider:
        return FireSlider(c, x, y, held);
    case ckLevel:
    case ckPicture:
        return false;
    }
    return false;
}

void TSkin::HoverTick()
{
    if (ownerForm_ == nullptr || targetImage_ == nullptr) {
        hoverTimer_.stop();
        return;
    }
    if (leftDown_)
        return;
    // The pointer has left the view, or (where the cursor is known
    // everywhere) a window has come between it and the view.
    const bool covered = CursorKnownEverywhere() && QApplication::widgetAt(QCursor::pos()) != targetImage_;
    if (!pointerHere_ || covered) {
        ProcessMouse(0, 0, false, false);
        hoverTimer_.stop();
    }
}

int IndexOfName(std::string_view name, const std::vector<std::string_view>& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace halcyrix
