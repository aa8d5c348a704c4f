#pragma once

#include "skin/control_state.h"
#include "skin/device_pictures.h"
#include "skin/look_parts.h"
#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"
#include "skin/skin_button.h"
#include "skin/skin_image_view.h"
#include "skin/skin_pointer.h"
#include "skin/window_shape.h"

#include <QAccessible>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QWidget;

namespace halcyrix {

class TSkin;

// Which pixels of its hover, pressed and disabled looks a surface keeps:
// those inside its controls' places (all it ever draws from them), or all of
// them, which only tests ask for, to compare.
enum class LookKeeping { ControlAreas, Whole };

// What a surface calls when one of its controls fires.
using PageCallback = std::function<void(TSkin& surface, TSkinButton& control)>;

// One skinned surface: the looks and controls of one skin definition file,
// composed into a work image shown in a SkinImageView of a borderless
// window. It hands mouse events to its pointer (control states, dragging
// the window by its background, noticing that the mouse has left), repaints
// what changed, shapes its window by its mask, and reports completed
// actions through its callback.
//
// Controls are placed in skin pixels; the work image has as many device
// pixels per skin pixel as the window's screen (its drawing ratio), drawn
// from the skin's pictures for that ratio, its texts at full resolution.
class TSkin : public QObject, private SkinViewClient, private PointerHost {
    Q_OBJECT

public:
    // skinFolder ends with a separator; left and top place the image inside
    // its window. ownerForm, targetImage and callback may be null.
    TSkin(const QString& skinFolder, const QString& fileName, int left, int top, QWidget* ownerForm,
          SkinImageView* targetImage, PageCallback callback, LookKeeping keeping = LookKeeping::ControlAreas);
    ~TSkin() override;

    // Surface operations.
    void PaintAll();
    // While held, a control that changes is drawn only when the hold ends
    // (or by a PaintAll meanwhile), once however often it changed; for
    // many changes at once, such as every caption of a language.
    void HoldRepaints();
    void ReleaseRepaints();
    void PaintControl(TSkinButton& control);
    void Present(bool force);
    bool ApplyWindowShape(SkinColour transparent);
    // The window shape the mask gives: every pixel not of `transparent`.
    QRegion WindowRegion(SkinColour transparent) const;
    void BringToFront();
    void MouseLeave();
    // A mouse event of the view; `press` for the left button going down.
    void HandleMouse(int x, int y, bool leftDown, bool press) override;
    void ProcessMouse(int x, int y, bool foreground, bool leftDown);
    // Draws everything again for a screen of `windowRatio` device pixels per
    // skin pixel; the view asks for it when the window moves to such a screen.
    void SetDeviceRatio(double windowRatio);

    // Controls by name; an unknown name does nothing.
    TSkinButton* FindControl(std::string_view name);
    void MakeToggle(std::string_view name, int group);
    void MakeToggleList(const std::vector<std::string_view>& names, int group);
    bool IsChecked(std::string_view name);
    void SetChecked(std::string_view name, bool checked);
    void SetCheckedList(const std::vector<std::string_view>& names, bool checked);
    void SetEnabled(std::string_view name, bool enabled);
    void SetEnabledList(const std::vector<std::string_view>& names, bool enabled);
    void SetCaption(std::string_view name, const QString& text);
    void SetColours(std::string_view name, SkinColour textColour, SkinColour backColour, bool repaint);
    // Where a single line too long for the control is cut short (a path
    // keeps both its ends with Qt::ElideMiddle).
    void SetElide(std::string_view name, Qt::TextElideMode mode);
    void SetLabel(std::string_view name, const QString& text, int align, int fontSize, long long textColour,
                  bool isStatic, bool wordWrap, const SkinRect& textRect);
    void MakeSwatch(std::string_view name);
    void SetSwatchColour(std::string_view name, SkinColour colour);
    void MakePicture(std::string_view name);
    void ShowPicture(std::string_view name, const QString& folder, const QString& fileName);
    void SetStateImages(std::string_view name, const QString& folder, const QString& normalFile,
                        const QString& overFile, const QString& downFile, const SkinRect& rect,
                        const QString& maskFile);
    void SetImageArea(std::string_view name, std::string_view areaName);
    void MakeSpin(std::string_view name, int min, int max, int value, bool showNumber, const QString& text);
    void SetSpinValue(std::string_view name, int value, const QString& text);
    // What a spin box that shows another number than its step shows at each
    // step, for assistive technology.
    void SetSpinNumbers(std::string_view name, std::vector<std::optional<int>> numbers);
    void MakeSlider(std::string_view name, int min, int max, int value, bool reversed);
    void SetSliderValue(std::string_view name, int value);
    void MakeLevelBar(std::string_view name, int min, int max, int value, int warning, bool showPercent,
                      bool reversed);
    void SetLevelValue(std::string_view name, int value);
    void SetLevelWarning(std::string_view name, int percent);

    // What assistive technology hears of a control: a name in place of its
    // caption (a picture, or a caption that says too little), and a role in
    // place of the one its kind gives.
    void SetAccessibleName(std::string_view name, const QString& text);
    void SetAccessibleRole(std::string_view name, QAccessible::Role role);
    // What a click does, asked for by assistive technology: a press of a
    // button, toggle or swatch; a step or a new value of a spin box or slider.
    void Press(TSkinButton& control);
    void Step(TSkinButton& control, int steps);
    void SetValueOf(TSkinButton& control, int value);

    // The keyboard's control (empty: none): Space and Enter press it, the
    // arrow keys step it or move along its radio group. While the view has
    // the focus in keyboard mode it wears a ring in the accent colour.
    const std::string& KeyFocus() const { return keyFocus_; }
    void SetKeyFocus(std::string_view name);
    bool FocusRingOn(const TSkinButton& control) const;

    // State, for the owner and for tests.
    const QImage& WorkImage() const { return workImage_; }
    double Ratio() const { return ratio_; }  // device pixels per skin pixel
    // A look's colour at device pixel (x, y), where the surface keeps it; 0 elsewhere.
    SkinColour LookPixel(Look look, int x, int y) const;
    // The pixels the surface keeps of the hover, pressed and disabled looks.
    std::int64_t KeptLookPixels() const;
    const std::vector<std::unique_ptr<TSkinButton>>& Controls() const { return controls_; }
    SkinPoint StartPoint() const { return startPoint_; }
    bool Dragging() const { return pointer_.Dragging(); }
    bool HoverTimerRunning() const { return hoverTimer_.isActive(); }
    QWidget* OwnerForm() const { return ownerForm_; }
    SkinImageView* TargetImage() const { return targetImage_; }

private:
    void PointerEntered(int x, int y) override;
    void PointerLeft() override;
    void RatioChanged(double ratio) override { SetDeviceRatio(ratio); }
    TSkin* Surface() override { return this; }
    bool KeyPressed(int key) override;
    void FocusLookChanged() override;
    void MoveInGroup(const TSkinButton& from, bool forward);
    void RepaintFocus(TSkinButton& c);
    void DrawFocusRing(const TSkinButton& c);
    void LoadPictures();
    void LoadOwnImages(TSkinButton& c);
    const QImage& OwnImage(TSkinButton& c, Look look);
    bool DrawPicture(TSkinButton& c);
    SkinRect Device(const SkinRect& r) const;
    // What the pointer asks of the surface.
    void DrawControl(TSkinButton& c) override { PaintControl(c); }
    void ShowDrawn() override { Present(false); }
    bool ClickCounts(TSkinButton& c, int x, int y, bool held) override { return FireCounts(c, x, y, held); }
    bool FireClick(TSkinButton& c) override;
    void SetHoverPolling(bool wanted) override;
    bool PointerCovered() const override;
    int DragDistance() const override;
    SkinPoint CursorPosition() const override;
    bool StartSystemMove() override;
    bool MoveWindowBy(int dx, int dy) override;
    // Copies `device` of a look into the work image.
    void CopyLook(Look look, const SkinRect& device);
    const LookParts& PartsOf(Look look) const;
    void DrawZone(const HotZone& zone, Look look);
    void DrawBody(TSkinButton& c);
    void DrawText(TSkinButton& c);
    void DrawLevelText(TSkinButton& c);
    void DrawNeedle(TSkinButton& c);
    void DrawImageArea(TSkinButton& c);
    void RecolourSwatch(TSkinButton& c);
    void Repaint(TSkinButton& c);
    void Fire(TSkinButton& c);
    void Announce(const TSkinButton& c);
    void MarkDirty(const TSkinButton& c);
    bool FireCounts(TSkinButton& c, int x, int y, bool held);
    void ApplyChecked(TSkinButton& c, bool checked);
    void HoverTick();
    // A picture part for a control's own looks, decoded once however many
    // controls show it (the controls share its pixels).
    QImage StateImage(const QString& path, const SkinRect& rect, Resample how);

    std::array<QString, 4> lookFiles_;  // by Look
    QString thumbFile_;
    double ratio_ = 1.0;    // device pixels per skin pixel of every picture
    PixelBudget budget_;    // what the images this surface keeps may take
    LookKeeping keeping_;
    std::vector<SkinRect> lookAreas_;  // in skin pixels: where the controls draw looks
    // The looks where the controls are; the work image starts as the whole
    // normal look.
    LookParts normalLook_, overLook_, downLook_, disableLook_;
    PageCallback callback_;
    QImage thumbImage_;
    SkinColour thumbKey_ = 0;
    QTimer hoverTimer_;
    QWidget* ownerForm_ = nullptr;
    SkinImageView* targetImage_ = nullptr;
    std::vector<std::unique_ptr<TSkinButton>> controls_;
    WindowShape shape_{ownerForm_, targetImage_};
    SkinPointer pointer_{*this, controls_};
    bool dirty_ = false;
    SkinRect dirtyArea_;  // what changed since the last present
    bool holding_ = false;
    std::vector<TSkinButton*> held_;       // to draw when the hold ends, in the order of their last change
    std::vector<TSkinButton*> announced_;  // drawn by a PaintAll meanwhile, still to announce
    std::map<QString, QImage> stateImages_;
    QImage workImage_;
    SkinPoint startPoint_{-1, -1};
    std::string keyFocus_;
    bool ringShown_ = false;  // on the key focus, as last painted
};

// Index of the first of `table`'s names that equals `name` exactly, or -1.
int IndexOfName(std::string_view name, const std::vector<std::string_view>& table);

} // namespace halcyrix
