// halcyrix-skin-preview: renders every surface of the generated skin into
// PNG files, with English captions, in its normal look and with a few
// controls hovered, checked and disabled; the main window is shown as the
// frame with each page in place.
//
//   halcyrix-skin-preview SKIN_FOLDER OUTPUT_FOLDER [LANGUAGE]
//
// LANGUAGE is 0 English (default), 1 Simplified or 2 Traditional Chinese.

#include "skin/skin.h"
#include "skin/skin_check.h"
#include "skin_generator/skin_layout.h"
#include "texts/caption_table.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace halcyrix;
using skingen::Shape;

// Set once by main before any rendering, so every Caption call during the run reads the same
// caption table.
CaptionLanguage g_language = CaptionLanguage::English;

QString Caption(int index)
{
    // The text is converted using the size returned with it, so it does not depend on a
    // terminating zero.
    const auto text = CaptionText(CaptionTableOf(g_language), index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The captions the pages give their controls (caption table indices).
const std::map<QString, int>& CaptionIndices()
{
    // Built once on first use. Several control names share one index, so "BUTTON_OK", "BUTTON_OK1"
    // and "OK" all show the same caption.
    static const std::map<QString, int> indices{
        {"BUTTON_OK", 85}, {"BUTTON_CANCEL", 86}, {"BUTTON_APPLY", 87}, {"Save", 81}, {"Load", 82},
        {"Reset", 83}, {"Reset All", 84}, {"Language", 77}, {"Home Page", 113}, {"Button Page", 114},
        {"ADV Page", 115}, {"DPI Page", 79}, {"Macro Edit", 116}, {"ReportRateCaption", 92},
        {"ScrollSpeedCaption", 90}, {"RadioOnePageCaption", 120}, {"DoubleClickSpeedCaption", 88},
        {"EnhancePointCaption", 91}, {"PointSpeedCaption", 89}, {"Lower Power", 110}, {"Moderate Power", 111},
        {"High Power", 112}, {"ResetCaption", 118}, {"ResetCaption1", 119}, {"PointVisibilityCaption", 121},
        {"DisplayPointTrailsCaption", 122}, {"DPIModeCaption", 93}, {"BrightnessCaption", 96},
        {"BreathingCaption", 97}, {"BreathLighFuncCaption", 98}, {"DPIColorCaption", 94},
        {"Caption Title", 100}, {"Caption Message", 101}, {"Caption Message1", 104},
        {"BUTTON_OK1", 85}, {"OK", 85}, {"Cancel", 86}, {"BUTTON_New", 72}, {"BUTTON_Delete", 73},
        {"BUTTON_Start_Record", 69}, {"Caption Key Sequence", 109}, {"Caption Macro Select", 108},
        {"Repeat Hint Caption", 139}, {"Repeat Caption", 138}, {"Btn Caption", 137},
        {"Caption Single Key", 107}, {"None", 55}, {"Ctrl", 62}, {"Shift", 64}, {"Alt", 63}, {"Win+", 57},
    };
    return indices;
}

QString PreviewText(const skingen::Control& c)
{
    // Exact names are tried first. "Btn Caption" would otherwise fall into the numbered-button
    // branch below, because it starts with "Btn".
    if (const auto it = CaptionIndices().find(c.name); it != CaptionIndices().end())
        return Caption(it->second);
    // Only "Profile" plus exactly one character qualifies. For example, "Profile3" gives caption
    // 80, a space and "3".
    if (c.name.startsWith("Profile") && c.name.size() == 8)
        return Caption(80) + " " + c.name.back();
    // No space is added here, so "DPIColorMode2" gives caption 80 directly followed by "2".
    if (c.name.startsWith("DPIColorMode"))
        return Caption(80) + c.name.back();
    // Names "Btn1" to "Btn13" pick one of the 13 sample functions. For example, "Btn7" gives
    // mid(3) "7", so index 6, "CPI cycle". "BtnExt" names are excluded because they are picture
    // areas.
    if (c.name.startsWith("Btn") && !c.name.startsWith("BtnExt")) {
        const char* functions[] = {"Click", "Right Click", "Middle Button", "Backward", "Forward", "Disable",
                                   "CPI cycle", "Copy", "Disable", "Disable", "Disable", "Disable", "Disable"};
        return QString::fromLatin1(functions[c.name.mid(3).toInt() - 1]);
    }
    if (c.name.startsWith("Mode")) {
        // Only the last character counts. For example, "Mode4" gives digit 4, so index 3, "5000".
        // The names therefore end in 1 to 6.
        const char* cpi[] = {"800", "1600", "3000", "5000", "10000", "0"};
        return QString::fromLatin1(cpi[c.name.back().digitValue() - 1]);
    }
    if (c.name == "Version")
        return Caption(117) + "1.0.0.3";
    // An empty text means Configure sets no label for the control.
    return {};
}

// Each control with preview text gets a label, and then a kind chosen by its shape. Radio group
// numbers are handed out in the order each family first appears in the layout.
void Configure(TSkin& surface, const skingen::Surface& layout)
{
    // The counter and the family map are shared by the Pill, Tab and Dot cases, so their groups
    // get distinct numbers on one surface.
    int group = 0;
    std::map<QString, int> groups;
    for (const auto& c : layout.controls) {
        const std::string name = c.name.toStdString();
        const QString text = PreviewText(c);
        const bool dark = c.shape == Shape::Tab;
        if (!text.isEmpty()) {
            const bool label = c.shape == Shape::Label;
            // Alignment is -1 for plain labels that are not "Caption…" or "Repeat…" names, and for
            // button-shaped "Btn…" controls. Every other control gets 0.
            const int align = label && !c.name.startsWith("Caption") && !c.name.startsWith("Repeat") ? -1
                : c.shape == Shape::Button && c.name.startsWith("Btn")                            ? -1
                                                                                                  : 0;
            // The text size is 14 for the title, 12 for the main message, 10 for tabs and 8 for
            // everything else.
            const int size = c.name == "Caption Title" ? 14 : c.name == "Caption Message" ? 12 : dark ? 10 : 8;
            SkinRect textRect{};
            // "Btn…" text stops 22 pixels short of the right edge. For example, rect (100,50
            // 120×30) gives {100,50,198,80}. Other controls pass an empty rect.
            if (c.name.startsWith("Btn"))
                textRect = {c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width() - 22, c.rect.top() + c.rect.height()};
            // The colour is black for tabs, 0x2C99B9 for the title and white otherwise. The final
            // flag is set only for the three message captions.
            surface.SetLabel(name, text, align, size, dark ? 0x000000 : c.name == "Caption Title" ? 0x2C99B9 : 0xFFFFFF,
                             label, c.name == "Caption Message" || c.name == "Repeat Hint Caption" || c.name == "ResetCaption1", textRect);
        }
        switch (c.shape) {
        case Shape::Pill:
        case Shape::Tab: {
            QString family = c.name;
            // Trailing digits are dropped to form the family, so "Profile1" and "Profile3" both
            // become "Profile" and share one group.
            while (!family.isEmpty() && family.back().isDigit())
                family.chop(1);
            // Rate names end in "Hz" rather than a digit, so digit trimming would not join them.
            // They are put into one "rate" group instead.
            if (c.name.endsWith("Hz"))
                family = "rate";
            if (c.name == "Standard Mode" || c.name == "Breath Mode")
                family = "breath";
            // Every tab joins the single "tab" group, whatever its name.
            if (c.shape == Shape::Tab)
                family = "tab";
            // A family seen for the first time takes the next number. For example, if "rate"
            // appears first it gets 0, and "Profile" then gets 1.
            if (!groups.count(family))
                groups[family] = group++;
            surface.MakeToggle(name, groups[family]);
            break;
        }
        case Shape::Dot:
            // All Dot radios on a surface form one shared group.
            if (!groups.count("dot"))
                groups["dot"] = group++;
            surface.MakeToggle(name, groups["dot"]);
            break;
        // Group -1 makes an independent check box. ShowStates only auto-checks groups numbered 0
        // or above, so check boxes start unchecked.
        case Shape::Check: surface.MakeToggle(name, -1); break;
        case Shape::Swatch: surface.MakeSwatch(name); break;
        case Shape::Spin:
            // DPI spins run from 0 to 5 starting at 1, with the text "1600". Other spins run from
            // 0 to 10 starting at 3.
            if (c.name.startsWith("DPI"))
                surface.MakeSpin(name, 0, 5, 1, false, "1600");
            else
                surface.MakeSpin(name, 0, 10, 3, true, {});
            break;
        case Shape::Slider: surface.MakeSlider(name, 0, 10, 4, false); break;
        case Shape::Arc: surface.MakeSlider(name, 0, 3, 2, false); break;
        case Shape::Level: surface.MakeLevelBar(name, 0, 100, 64, 15, true, false); break;
        case Shape::Area:
            // Only these Area names become pictures. Any other Area gets no kind, and FindControl
            // calls in ShowStates or main do not rely on it.
            if (c.name == "BatteryImage" || c.name == "Page position" || c.name.startsWith("BtnExt") || c.name == "MouseImage")
                surface.MakePicture(name);
            break;
        default: break;
        }
    }
}

// A few states to look at: the first toggle of each group checked, one
// control hovered, one disabled, swatches coloured.
SkinRect RectOf(const skingen::Surface& layout, const QString& name)
{
    // Returns the first control with a matching name, converted to left, top, right, bottom form.
    // An unknown name gives an empty rect.
    for (const auto& c : layout.controls) {
        if (c.name == name)
            return {c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width(), c.rect.top() + c.rect.height()};
    }
    return {};
}

void ShowStates(TSkin& surface, const skingen::Surface& layout, const QString& skinFolder)
{
    // Tracks which radio groups already have a checked member, so only the first toggle of each
    // group, in layout order, is checked.
    std::map<int, bool> seen;
    const SkinColour colours[] = {0x3C45E8, 0x6ECF3C, 0xE8A03C, 0x3CC8E8, 0xC83CE8, 0xE8E83C};
    int swatch = 0;
    for (const auto& c : layout.controls) {
        const std::string name = c.name.toStdString();
        // Names the definition file does not know are skipped.
        TSkinButton* b = surface.FindControl(name);
        if (b == nullptr)
            continue;
        if (b->Kind == ckToggle && b->Group >= 0 && !seen[b->Group]) {
            seen[b->Group] = true;
            surface.SetChecked(name, true);
        }
        if (b->Kind == ckSwatch)
            surface.SetSwatchColour(name, colours[swatch++ % 6]);
    }
    if (surface.FindControl("BatteryImage") != nullptr)
        surface.ShowPicture("BatteryImage", skinFolder, "BatteryState4.bmp");
    // On the button page, Btn1 to Btn13 each get MouseImage0 as their first image and their own
    // numbered picture for the other two. All are drawn in the MouseImage area.
    if (layout.stem == "button") {
        for (int j = 1; j <= 13; ++j)
            surface.SetStateImages(("Btn" + std::to_string(j)), skinFolder, "MouseImage/MouseImage0.jpg",
                                   QStringLiteral("MouseImage/MouseImage%1.jpg").arg(j),
                                   QStringLiteral("MouseImage/MouseImage%1.jpg").arg(j), RectOf(layout, "MouseImage"), {});
    }
    if (surface.FindControl("DPICheck1") != nullptr)
        surface.SetCheckedList({"DPICheck1", "DPICheck2", "DPICheck3", "DPICheck4"}, true);
    if (surface.FindControl("Reset All") != nullptr)
        surface.SetEnabled("Reset All", false);
    if (surface.FindControl("BUTTON_Delete") != nullptr)
        surface.SetEnabled("BUTTON_Delete", false);
}

QImage Render(const QString& folder, const skingen::Surface& layout, bool hoverFirstButton)
{
    // A fresh surface is built on every call with no window, view or callback, so one render's
    // states never carry into the next.
    TSkin surface(folder, layout.file, 0, 0, nullptr, nullptr, nullptr);
    Configure(surface, layout);
    surface.PaintAll();
    ShowStates(surface, layout, folder);
    if (hoverFirstButton) {
        for (const auto& c : layout.controls) {
            if (c.shape == Shape::Button || c.shape == Shape::Accent) {
                // Only the first Button or Accent control in layout order is hovered, by pointing
                // at the centre of its rect.
                surface.ProcessMouse(c.rect.center().x(), c.rect.center().y(), true, false);
                break;
            }
        }
    }
    surface.PaintAll();
    // The copy keeps the picture valid after the local surface is destroyed.
    return surface.WorkImage().copy();
}

QImage Masked(const QImage& image, const QString& maskPath)
{
    const QImage mask = LoadSkinImage(maskPath);
    // The result is always ARGB, even when no mask can be loaded and the image comes back
    // unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull())
        return out;
    // Only the overlap of the image and the mask is examined. Pixels where the mask is white
    // become fully transparent.
    for (int y = 0; y < out.height() && y < mask.height(); ++y)
        for (int x = 0; x < out.width() && x < mask.width(); ++x)
            if (PixelAt(mask, x, y) == kWhite)
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: halcyrix-skin-preview SKIN_FOLDER OUTPUT_FOLDER [LANGUAGE]\n");
        return 2;
    }
    // atoi turns a non-numeric argument into 0. Values other than 1 and 2 add no file suffix but
    // are still handed to ChooseCaptions.
    const int language = argc == 4 ? std::atoi(argv[3]) : 0;
    g_language = ChooseCaptions(language, 0);
    const QString suffix = language == 1 ? "_zh_CN" : language == 2 ? "_zh_TW" : "";
    // A trailing slash is added because file names are appended directly, as in folder +
    // "config_mask.bmp".
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(".");
    const auto surfaces = skingen::AllSurfaces();
    for (const auto& layout : surfaces) {
        // Every definition is checked before any rendering starts. The first problem stops the run
        // with status 1.
        if (const std::string problem = SkinProblem(folder, layout.file); !problem.empty()) {
            std::fprintf(stderr, "halcyrix-skin-preview: %s\n", problem.c_str());
            return 1;
        }
    }
    // The first surface is used as the frame into which page-sized surfaces are drawn.
    const QImage frame = Render(folder, surfaces[0], false);
    for (const auto& layout : surfaces) {
        for (const bool hover : {false, true}) {
            const QImage image = Render(folder, layout, hover);
            // For example, the hovered render of stem "home" in language 1 is saved as
            // "home_zh_CN_hover.png".
            const QString name = layout.stem + suffix + (hover ? "_hover" : "");
            // Page-sized surfaces are placed on a copy of the frame at kPagePlace's corner, and
            // the result is cut with the frame's mask rather than a mask of their own.
            if (layout.size == skingen::kPagePlace.size()) {
                // A page: shown in the frame at "Page position".
                QImage window = frame.copy();
                QPainter p(&window);
                p.drawImage(skingen::kPagePlace.topLeft(), image);
                p.end();
                Masked(window, folder + "config_mask.bmp").save(out.filePath(name + ".png"));
            } else {
                Masked(image, folder + layout.stem + "_mask.bmp").save(out.filePath(name + ".png"));
            }
        }
    }
    std::printf("previews in %s\n", argv[2]);
    return 0;
}
