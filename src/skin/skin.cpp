#include "skin/skin.h"

#include "skin/skin_image_view.h"
#include "skin/skin_definition.h"
#include "skin/value_controls.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace halcyrix {

namespace {

constexpr int kHoverIntervalMs = 100;

bool WindowSystemMovesWindows()
{
    // Where clients may not place their windows (Wayland), the window
    // system moves them itself.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TSkin::TSkin(const QString& skinFolder, const QString& fileName, int left, int top, QWidget* ownerForm,
             SkinImageView* targetImage, PageCallback callback)
    : callback_(std::move(callback)), ownerForm_(ownerForm), targetImage_(targetImage)
{
    hoverTimer_.setInterval(kHoverIntervalMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &TSkin::HoverTick);
    if (targetImage_ != nullptr)
        targetImage_->SetMouseHandler([this](int x, int y, bool leftDown) { HandleMouse(x, y, leftDown); });

    const SkinDefinition definition = ReadSkinDefinition((skinFolder + fileName).toStdString());
    const auto file = [&](const std::string& name) { return skinFolder + QString::fromStdString(name); };
    maskPath_ = file(definition.Mask);
    const auto look = [&](const std::string& name) {
        return name.empty() ? QImage() : LoadSkinImage(file(name), &budget_);
    };
    normalImage_ = look(definition.Normal);
    overImage_ = look(definition.Over);
    downImage_ = look(definition.Down);
    disableImage_ = look(definition.Disable);
    startPoint_ = definition.StartPoint;

    thumbImage_ = LoadSkinImage(skinFolder + QStringLiteral("scroll_arrow_down.bmp"), &budget_);
    thumbKey_ = thumbImage_.isNull() ? 0 : PixelAt(thumbImage_, 0, thumbImage_.height() / 2);

    for (const ControlLine& line : definition.Controls) {
        auto control = std::make_unique<TSkinButton>(line);
        if (!normalImage_.isNull()) {
            control->BackColour = PixelAt(normalImage_, line.X + line.W / 2, line.Y + line.H / 2);
            control->TextColour = InvertColour(control->BackColour);
        }
        controls_.push_back(std::move(control));
    }

    workImage_ = normalImage_.copy();
    if (targetImage_ != nullptr) {
        targetImage_->ShowImage(&workImage_);
        targetImage_->move(left, top);
    }
}

TSkin::~TSkin()
{
    hoverTimer_.stop();
    if (targetImage_ != nullptr) {
        targetImage_->SetMouseHandler({});
        // The image keeps showing the last picture, now as its own.
        targetImage_->SetPicture(workImage_);
    }
}

void TSkin::PaintAll()
{
    for (auto& c : controls_)
        PaintControl(*c);
    Present(true);
}

void TSkin::Present(bool force)
{
    if (targetImage_ != nullptr) {
        if (force)
            targetImage_->Refresh(workImage_.rect());
        else if (dirty_)
            targetImage_->Refresh(QRect(dirtyArea_.Left, dirtyArea_.Top, dirtyArea_.Width(), dirtyArea_.Height()));
    }
    dirty_ = false;
    dirtyArea_ = {};
}

QRegion TSkin::WindowRegion(SkinColour transparent) const
{
    const QImage mask = LoadSkinImage(maskPath_);
    if (mask.isNull())
        return {};
    const auto runs = OpaqueRuns(mask, transparent);
    std::vector<QRect> rects;
    rects.reserve(runs.size());
    for (const SkinRect& r : runs)
        rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

bool TSkin::ApplyWindowShape(SkinColour transparent)
{
    if (ownerForm_ == nullptr)
        return false;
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

void TSkin::HandleMouse(int x, int y, bool leftDown)
{
    const bool foreground = ownerForm_ != nullptr && ownerForm_->isActiveWindow();
    ProcessMouse(x, y, foreground, leftDown);
}

void TSkin::Repaint(TSkinButton& c)
{
    PaintControl(c);
    Present(false);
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

    // 1-2: dragging the window by its background.
    if (!held)
        dragging_ = false;
    if (dragging_) {
        MoveOwnerWithCursor();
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
        if (held && captured_ == nullptr) {
            const QPoint cursor = QCursor::pos();
            dragLast_ = {cursor.x(), cursor.y()};
            dragging_ = true;
            wantHover = true;
            if (!WindowSystemMovesWindows() && ownerForm_ != nullptr && ownerForm_->windowHandle() != nullptr)
                ownerForm_->windowHandle()->startSystemMove();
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
        Repaint(c);
        if (callback_) {
            callback_(*this, c);
            calledBack = true;
        }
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
    if ((QGuiApplication::mouseButtons() & Qt::LeftButton) != 0)
        return;
    const QPoint cursor = QCursor::pos();
    QWidget* under = QApplication::widgetAt(cursor);
    if (under != targetImage_ || !ownerForm_->isActiveWindow()) {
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
