#include "skin/skin.h"

#include "skin/skin_accessible.h"
#include "skin/skin_image_view.h"
#include "skin/skin_definition.h"
#include "skin/skin_focus.h"
#include "skin/value_controls.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace halcyrix {

namespace {

constexpr int kHoverIntervalMs = 100;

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
    shape_.SetMaskFile(skinFolder + QString::fromStdString(definition.Mask));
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
    shape_.Reapply(ratio_);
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

QRegion TSkin::WindowRegion(SkinColour transparent) const { return shape_.Region(ratio_, transparent); }

bool TSkin::ApplyWindowShape(SkinColour transparent) { return shape_.Apply(ratio_, transparent); }

void TSkin::BringToFront()
{
    if (targetImage_ != nullptr)
        targetImage_->raise();
}

void TSkin::MouseLeave() { pointer_.Leave(); }

void TSkin::ProcessMouse(int x, int y, bool foreground, bool leftDown) { pointer_.Update(x, y, foreground, leftDown); }

void TSkin::HandleMouse(int x, int y, bool leftDown, bool press)
{
    // An event of the view means the pointer is over this window, active or
    // not: a press on an inactive window acts like any press and brings the
    // window forward.
    const bool foreground = ownerForm_ != nullptr;
    if (press && foreground && !ownerForm_->isActiveWindow())
        ownerForm_->activateWindow();
    if (press)
        pointer_.StartAfresh();
    // The mouse is back: focus rings go until the keyboard is used again.
    if (press && targetImage_ != nullptr)
        SetKeyboardMode(*targetImage_, false);
    pointer_.ViewEvent(x, y, foreground, leftDown);
}

void TSkin::PointerEntered(int x, int y)
{
    // Only the hover: a press under way goes on with the motions that come,
    // and the enter's idea of the buttons may be one a window move kept.
    if (pointer_.Busy())
        return;
    HandleMouse(x, y, false, false);
}

void TSkin::PointerLeft() { pointer_.ViewLeft(); }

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

bool TSkin::FireClick(TSkinButton& c)
{
    // A click moves the keyboard's control too, where the surface has the focus.
    if (targetImage_ != nullptr && targetImage_->hasFocus() && TakesKeyboardFocus(c))
        SetKeyFocus(c.Name);
    Fire(c);
    return callback_ != nullptr;
}

void TSkin::SetHoverPolling(bool wanted)
{
    // The timer keeps its 100 ms rhythm while it is wanted.
    if (!wanted)
        hoverTimer_.stop();
    else if (!hoverTimer_.isActive())
        hoverTimer_.start();
}

bool TSkin::PointerCovered() const
{
    // Only where the cursor is known everywhere can a window be seen to
    // have come between it and the view.
    return CursorKnownEverywhere() && QApplication::widgetAt(QCursor::pos()) != targetImage_;
}

int TSkin::DragDistance() const { return QGuiApplication::styleHints()->startDragDistance(); }

SkinPoint TSkin::CursorPosition() const
{
    const QPoint cursor = QCursor::pos();
    return {cursor.x(), cursor.y()};
}

bool TSkin::StartSystemMove()
{
    QWindow* window = ownerForm_ != nullptr ? ownerForm_->windowHandle() : nullptr;
    return window != nullptr && window->startSystemMove();
}

bool TSkin::MoveWindowBy(int dx, int dy)
{
    if (ownerForm_ == nullptr)
        return false;
    ownerForm_->move(ownerForm_->pos() + QPoint(dx, dy));
    return true;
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
    pointer_.PollHover();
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
