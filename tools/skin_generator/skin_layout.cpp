/*
 * Declares every skin surface as data: its settings file, a stem, a size, two flags, the panels
 * painted into its background, and the controls placed on it. Each control has a name, rectangle,
 * shape and optional glyph. One builder per surface fills a Surface, using C and Add to append
 * controls with an empty mark and ring, which a few builders set afterwards. AllSurfaces returns
 * the main window, the four pages placed in its page area, two message boxes and four dialogs. The
 * drawers in looks and pictures read these rectangles and shapes, so the positions here fix where
 * every painted element lands.
 */
#include "skin_layout.h"

namespace halcyrix::skingen {

namespace {

Control C(const char* name, int x, int y, int w, int h, Shape shape, Glyph glyph = Glyph::None)
{
    // Mark and ring are left empty; builders that need them set them on the returned copy.
    return {QString::fromUtf8(name), QRect(x, y, w, h), shape, glyph, {}, {}};
}

// Every dialog: a title line and the close button in the top right corner.
std::vector<Control> DialogHeader(int width)
{
    // Positions follow the dialog's width: at 520 the title is 448 wide and the close button spans
    // 476 to 506, 14 from the right edge.
    return {C("Caption Title", 20, 16, width - 72, 30, Shape::Label),
            C("BUTTON_EXIT", width - 44, 14, 30, 28, Shape::Icon, Glyph::Close)};
}

// Appends the number to the stem: Numbered("Profile", 1) is Profile1.
QString Numbered(const char* stem, int n) { return QString::fromUtf8(stem) + QString::number(n); }

void Add(Surface& s, const QString& name, QRect rect, Shape shape, Glyph glyph = Glyph::None)
{
    s.controls.push_back({name, rect, shape, glyph, {}, {}});
}

Surface Frame()
{
    // The main window is 900 x 600 and is the only surface with both flags set.
    Surface s{"skin_config.ini", "config", {900, 600}, true, true, {}, {}, {}};
    s.panels = {{QRect(12, 108, 200, 432), false}};
    s.controls = {
        C("BUTTON_MIN", 820, 16, 30, 28, Shape::Icon, Glyph::Minimise),
        C("BUTTON_EXIT", 856, 16, 30, 28, Shape::Icon, Glyph::Close),
        C("Home Page", 216, 64, 150, 38, Shape::Tab),
        C("Button Page", 372, 64, 150, 38, Shape::Tab),
        C("ADV Page", 528, 64, 150, 38, Shape::Tab),
        C("DPI Page", 684, 64, 150, 38, Shape::Tab),
        C("Language", 24, 68, 176, 30, Shape::Button, Glyph::Language),
    };
    for (int i = 0; i < 5; ++i)
        Add(s, Numbered("Profile", i + 1), QRect(24, 120 + 44 * i, 176, 36), Shape::Pill);
    s.controls.push_back(C("Load", 24, 352, 176, 32, Shape::Button));
    s.controls.push_back(C("Save", 24, 390, 176, 32, Shape::Button));
    s.controls.push_back(C("Reset", 24, 450, 176, 32, Shape::Button));
    s.controls.push_back(C("Reset All", 24, 488, 176, 32, Shape::Button));
    // An area marking where the pages are placed; each page surface is kPagePlace's size.
    Add(s, "Page position", kPagePlace, Shape::Area);
    // Footer controls sit below the rule that DrawBackground draws at y 544.
    s.controls.push_back(C("Battery", 24, 562, 110, 16, Shape::Level));
    s.controls.push_back(C("BatteryImage", 142, 557, 48, 26, Shape::Area));
    s.controls.push_back(C("Version", 216, 562, 220, 16, Shape::Label));
    s.controls.push_back(C("WWW", 452, 554, 32, 32, Shape::Icon, Glyph::Web));
    s.controls.push_back(C("Help", 490, 554, 32, 32, Shape::Icon, Glyph::Help));
    s.controls.push_back(C("BUTTON_APPLY", 588, 552, 94, 36, Shape::Button));
    s.controls.push_back(C("BUTTON_OK", 688, 552, 94, 36, Shape::Accent));
    s.controls.push_back(C("BUTTON_CANCEL", 788, 552, 96, 36, Shape::Button));
    return s;
}

Surface HomePage()
{
    Surface s{"skin_home_control.ini", "home", kPagePlace.size(), false, false, {}, {}, {}};
    // The first panel covers the whole page; the two cards carry header markers.
    s.panels = {{QRect(QPoint(0, 0), kPagePlace.size()), false}, {kHomeLinkPanel, true}, {kHomeBatteryPanel, true}};
    // Both cards' controls use the battery card's x, so the two cards are laid out with a shared
    // left edge.
    const int x = kHomeBatteryPanel.x() + 12, y = kHomeBatteryPanel.y();
    const int linkY = kHomeLinkPanel.y();
    s.controls = {
        C("LinkedProgramCaption", x, linkY + 8, 300, 20, Shape::Label),
        C("Linked Program", x, linkY + 36, 312, 28, Shape::Field),
        C("Choose Program", x, linkY + 72, 110, 28, Shape::Button),
        C("Clear Program", x + 118, linkY + 72, 110, 28, Shape::Button),
        // One line, where the desktop does not tell which window is active.
        C("FollowUnavailableCaption", x, linkY + 104, 312, 20, Shape::Label),
        C("BatteryWarningCaption", x, y + 8, 300, 20, Shape::Label),
        C("BatteryWarnAtCaption", x, y + 42, 150, 30, Shape::Label),
        C("Battery Warning", x + 160, y + 42, 150, 30, Shape::Spin),
        C("Battery Notification", x, y + 84, 22, 22, Shape::Check),
        C("BatteryNotificationCaption", x + 30, y + 82, 280, 26, Shape::Label),
    };
    return s;
}

Surface ButtonPage()
{
    Surface s{"skin_button_control.ini", "button", kPagePlace.size(), false, false, {}, {}, {}};
    s.panels = {{QRect(QPoint(0, 0), kPagePlace.size()), false}};
    for (int j = 0; j < 13; ++j) {
        const bool left = j < 7;
        // The first seven buttons fill the left column at x 12 and the other six the right column
        // at 446, in rows 56 apart from y 14; Btn8 lands at (446, 14).
        const QRect r(left ? 12 : 446, 14 + 56 * (left ? j : j - 7), 210, 44);
        Add(s, Numbered("Btn", j + 1), r, Shape::Button);
        // Each button's last 22 pixels form a separate area: Btn1, at x 12 and 210 wide, gets
        // BtnExt1 at 200.
        Add(s, Numbered("BtnExt", j + 1), QRect(r.right() + 1 - 22, r.top(), 22, r.height()), Shape::Area);
    }
    // This is 200 x 400, the same box DrawMouse's shapes are laid out in, so a diagram drawn at
    // this size is unscaled.
    s.controls.push_back(C("MouseImage", 234, 12, 200, 400, Shape::Area));
    // Placed below the right column, which ends at y 338.
    s.controls.push_back(C("Macro Edit", 446, 366, 160, 40, Shape::Button));
    s.controls.push_back(C("BreathLightColor", 614, 370, 42, 32, Shape::Swatch));
    return s;
}

Surface AdvancedPage()
{
    Surface s{"skin_adv_control.ini", "adv", kPagePlace.size(), false, false, {}, {}, {}};
    s.panels = {{QRect(8, 8, 326, 184), true}, {QRect(342, 8, 318, 184), true}, {QRect(8, 200, 652, 44), false},
                {QRect(8, 252, 326, 164), true}, {QRect(342, 252, 318, 164), true}};
    const char* rates[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};
    const char* marks[] = {"125 Hz", "250 Hz", "500 Hz", "1000 Hz"};
    s.controls.push_back(C("ReportRateCaption", 20, 16, 300, 20, Shape::Label));
    for (int i = 0; i < 4; ++i) {
        Control rate = C(rates[i], 20 + 76 * i, 44, 70, 30, Shape::Pill);
        // The control name has no space while the mark painted on the pill does: 125Hz shows 125
        // Hz.
        rate.mark = QString::fromLatin1(marks[i]);
        s.controls.push_back(rate);
    }
    s.controls.push_back(C("Lower Power", 20, 78, 98, 18, Shape::Label));
    s.controls.push_back(C("Moderate Power", 122, 78, 98, 18, Shape::Label));
    s.controls.push_back(C("High Power", 224, 78, 98, 18, Shape::Label));
    s.controls.push_back(C("DPIModeCaption", 20, 108, 300, 20, Shape::Label));
    for (int i = 0; i < 6; ++i)
        Add(s, Numbered("Mode", i + 1), QRect(20 + 51 * i, 138, 47, 30), Shape::Pill);

    s.controls.push_back(C("PointSpeedCaption", 354, 16, 294, 20, Shape::Label));
    s.controls.push_back(C("Slider Pointer Speed", 354, 48, 210, 22, Shape::Slider));
    s.controls.push_back(C("Spin Pointer Speed", 574, 44, 74, 30, Shape::Spin));
    s.controls.push_back(C("DoubleClickSpeedCaption", 354, 108, 294, 20, Shape::Label));
    s.controls.push_back(C("Slider Double Click Speed", 354, 142, 210, 22, Shape::Slider));
    s.controls.push_back(C("Spin Double Click Speed", 574, 138, 74, 30, Shape::Spin));

    s.controls.push_back(C("Enhance pointer precision", 20, 211, 22, 22, Shape::Check));
    s.controls.push_back(C("EnhancePointCaption", 50, 209, 598, 26, Shape::Label));

    s.controls.push_back(C("ScrollSpeedCaption", 20, 260, 300, 20, Shape::Label));
    s.controls.push_back(C("Radio scrollspeed_ON_OFF", 20, 294, 22, 22, Shape::Dot));
    s.controls.push_back(C("Scroll speed", 50, 294, 184, 22, Shape::Slider));
    s.controls.push_back(C("Spin scroll speed", 244, 290, 76, 30, Shape::Spin));
    s.controls.push_back(C("Radio one page", 20, 340, 22, 22, Shape::Dot));
    s.controls.push_back(C("RadioOnePageCaption", 50, 340, 270, 22, Shape::Label));

    s.controls.push_back(C("PointVisibilityCaption", 354, 260, 294, 20, Shape::Label));
    s.controls.push_back(C("Display Pointer Trails", 354, 290, 22, 22, Shape::Check));
    s.controls.push_back(C("DisplayPointTrailsCaption", 382, 290, 266, 22, Shape::Label));
    s.controls.push_back(C("Slider Pointer Visibility", 354, 324, 294, 22, Shape::Slider));
    s.controls.push_back(C("ResetCaption", 354, 358, 294, 20, Shape::Label));
    s.controls.push_back(C("ResetCaption1", 354, 382, 294, 26, Shape::Label));
    return s;
}

Surface CpiPage()
{
    Surface s{"skin_dpi_control.ini", "dpi", kPagePlace.size(), false, false, {}, {}, {}};
    s.panels = {{QRect(8, 8, 652, 244), true}, {QRect(8, 260, 322, 156), true}, {QRect(338, 260, 322, 156), true}};
    s.controls.push_back(C("DPIModeCaption", 54, 16, 120, 20, Shape::Label));
    s.controls.push_back(C("DPIColorCaption", 196, 16, 220, 20, Shape::Label));
    for (int k = 0; k < 6; ++k) {
        // Six rows sit 34 apart from y 44. Checks, swatches and labels are offset a few pixels to
        // centre on the 30-tall pills.
        const int y = 44 + 34 * k;
        Add(s, Numbered("DPICheck", k + 1), QRect(20, y + 4, 22, 22), Shape::Check);
        Add(s, Numbered("Mode", k + 1), QRect(50, y, 90, 30), Shape::Pill);
        Add(s, Numbered("DPI", k + 1), QRect(148, y, 132, 30), Shape::Spin);
        Add(s, Numbered("DPIColor", k + 1), QRect(290, y + 3, 44, 24), Shape::Swatch);
        // Only the first five rows get a colour-mode label.
        if (k < 5)
            Add(s, Numbered("DPIColorMode", k + 1), QRect(340, y + 3, 100, 24), Shape::Label);
    }
    s.controls.push_back(C("BreathLightFunc", 460, 48, 22, 22, Shape::Check));
    s.controls.push_back(C("BreathLighFuncCaption", 488, 46, 160, 26, Shape::Label));
    s.controls.push_back(C("BreathLightColor", 460, 88, 188, 48, Shape::Swatch));

    s.controls.push_back(C("BrightnessCaption", 20, 268, 298, 20, Shape::Label));
    Control light = C("Light", 24, 292, 116, 116, Shape::Arc);
    // The ring's centre (82, 350) is the centre of the 116-square control, and the outer radius 54
    // fits inside its 58 half-side. Start and end lie 40 left and 40 right, both 40 below, so
    // DrawArc sweeps 270 degrees with the gap at the bottom.
    light.ring = {QPoint(82, 350), 54, 36, QPoint(42, 390), QPoint(122, 390)};
    s.controls.push_back(light);
    for (int i = 0; i < 4; ++i)
        Add(s, Numbered("LightLv", i), QRect(160 + 40 * i, 336, 34, 30), Shape::Pill);

    s.controls.push_back(C("BreathingCaption", 350, 268, 298, 20, Shape::Label));
    s.controls.push_back(C("Standard Mode", 350, 296, 144, 30, Shape::Pill));
    s.controls.push_back(C("Breath Mode", 504, 296, 144, 30, Shape::Pill));
    s.controls.push_back(C("Breath Speed", 350, 340, 298, 22, Shape::Slider));
    for (int i = 0; i < 4; ++i)
        Add(s, Numbered("BreathSpeed", i), QRect(350 + 88 * i, 374, 34, 30), Shape::Pill);
    return s;
}

Surface MessageBox(const char* file, bool question)
{
    // Wide enough for the longest title at 14 points in one line.
    Surface s{file, question ? "message" : "hint", {520, 220}, true, false, {}, {}, {}};
    s.controls = DialogHeader(s.size.width());
    s.controls.insert(s.controls.end(), {
        C("Caption Message", 28, 56, 464, 76, Shape::Label),
        C("Caption Message1", 28, 136, 464, 20, Shape::Label),
    });
    // A question box centres OK and Cancel as a pair around x 260, 16 apart; a hint box centres
    // its lone OK1 on the same line.
    if (question) {
        s.controls.push_back(C("BUTTON_OK", 144, 168, 108, 36, Shape::Accent));
        s.controls.push_back(C("BUTTON_CANCEL", 268, 168, 108, 36, Shape::Button));
    } else {
        s.controls.push_back(C("BUTTON_OK1", 206, 168, 108, 36, Shape::Accent));
    }
    return s;
}

Surface KeyDialog(const char* file, const char* stem)
{
    // Shared by two dialogs that differ only in file and stem; OK and Cancel sit symmetrically
    // around x 220, half the width.
    Surface s{file, stem, {440, 270}, true, false, {}, {}, {}};
    s.controls = DialogHeader(s.size.width());
    s.controls.insert(s.controls.end(), {
        C("Btn Caption", 24, 64, 130, 24, Shape::Label),
        C("btn", 160, 60, 256, 32, Shape::Field),
        C("Repeat Caption", 24, 108, 130, 24, Shape::Label),
        C("times", 160, 104, 96, 32, Shape::Field),
        C("Repeat Hint Caption", 24, 144, 392, 46, Shape::Label),
        C("OK", 108, 214, 104, 36, Shape::Accent),
        C("Cancel", 228, 214, 104, 36, Shape::Button),
    });
    return s;
}

Surface ComboDialog()
{
    Surface s{"skin_combo.ini", "combo", {440, 250}, true, false, {}, {}, {}};
    s.controls = DialogHeader(s.size.width());
    s.controls.push_back(C("Caption Single Key", 24, 64, 130, 24, Shape::Label));
    s.controls.push_back(C("Single Key", 160, 60, 256, 32, Shape::Field));
    const char* modifiers[] = {"None", "Ctrl", "Shift", "Alt", "Win+"};
    // Five modifier pills sit 80 apart; the last ends at 416, leaving 24 at the right as at the
    // left.
    for (int i = 0; i < 5; ++i)
        s.controls.push_back(C(modifiers[i], 24 + 80 * i, 114, 72, 32, Shape::Pill));
    s.controls.push_back(C("OK", 108, 194, 104, 36, Shape::Accent));
    s.controls.push_back(C("Cancel", 228, 194, 104, 36, Shape::Button));
    return s;
}

Surface MacroManager()
{
    Surface s{"skin_macro_manager.ini", "macro", {660, 470}, true, false, {}, {}, {}};
    s.controls = DialogHeader(s.size.width());
    // New, Delete and Start Record are each wider than twice their height, so DrawButton puts
    // their glyphs at the right end.
    s.controls.insert(s.controls.end(), {
        C("Caption Macro Select", 24, 56, 220, 20, Shape::Label),
        C("Macro", 24, 80, 224, 30, Shape::Field),
        C("BUTTON_List_MacroName", 24, 118, 224, 256, Shape::Field),
        C("Caption Key Sequence", 268, 56, 368, 20, Shape::Label),
        C("BUTTON_List_key_sequence", 268, 80, 368, 294, Shape::Field),
        C("BUTTON_New", 24, 384, 108, 34, Shape::Button, Glyph::Plus),
        C("BUTTON_Delete", 140, 384, 108, 34, Shape::Button, Glyph::Minus),
        C("BUTTON_Start_Record", 268, 384, 176, 34, Shape::Accent, Glyph::Record),
        C("BUTTON_Delay_ON_OFF", 460, 390, 22, 22, Shape::Check),
        C("BUTTON_LoopTimes_ON_OFF", 496, 390, 22, 22, Shape::Check),
        C("Edit_Times", 530, 386, 106, 30, Shape::Field),
        C("OK", 420, 426, 104, 34, Shape::Accent),
        C("Cancel", 532, 426, 104, 34, Shape::Button),
    });
    return s;
}

} // namespace

std::vector<Surface> AllSurfaces()
{
    // Eleven surfaces, each built afresh on every call.
    return {Frame(),
            HomePage(),
            ButtonPage(),
            AdvancedPage(),
            CpiPage(),
            MessageBox("skin_message.ini", true),
            MessageBox("skin_message_hint.ini", false),
            ComboDialog(),
            KeyDialog("skin_fire_button.ini", "fire"),
            KeyDialog("skin_keyboard.ini", "keyboard"),
            MacroManager()};
}

} // namespace halcyrix::skingen
