// The skin the build generates: every control the program looks up exists,
// lies inside its surface, and every picture the program loads is there.

#include "skin/device_pictures.h"
#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"
#include "skin/window_mask.h"
#include "skin/skin_definition.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace halcyrix {
namespace {

const QString kSkins = QStringLiteral(SKIN_FOLDER) + "/";

// Numbered("Mode", 1, 6) gives Mode1 to Mode6; both ends are included, and first greater than last
// gives nothing.
std::vector<std::string> Numbered(const std::string& stem, int first, int last)
{
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

// Concatenates in the given order and keeps any duplicates.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::map<std::string, std::vector<std::string>>& RequiredNames()
{
    // Built once on first use; each definition file maps to the control names the program looks up
    // in it. The test at 830 reads it with at(), which throws for a file missing here, so every
    // file in the instantiation list needs an entry.
    static const std::map<std::string, std::vector<std::string>> names{
        {"skin_config.ini",
         Join({{"Page position", "Home Page", "Button Page", "ADV Page", "DPI Page", "BUTTON_MIN", "BUTTON_EXIT",
                "BUTTON_OK", "BUTTON_APPLY", "BUTTON_CANCEL", "Load", "Save", "Reset", "Reset All", "Language", "WWW",
                "Help", "Version", "Battery", "BatteryImage"},
               Numbered("Profile", 1, 5)})},
        {"skin_home_control.ini",
         {"LinkedProgramCaption", "Linked Program", "Choose Program", "Clear Program", "FollowUnavailableCaption",
          "BatteryWarningCaption", "BatteryWarnAtCaption", "Battery Warning", "Battery Notification",
          "BatteryNotificationCaption"}},
        {"skin_button_control.ini",
         Join({Numbered("Btn", 1, 13), Numbered("BtnExt", 1, 13), {"MouseImage", "Macro Edit", "BreathLightColor"}})},
        {"skin_adv_control.ini",
         Join({{"125Hz", "250Hz", "500Hz", "1000Hz", "ReportRateCaption", "Lower Power", "Moderate Power",
                "High Power", "DPIModeCaption", "Enhance pointer precision", "EnhancePointCaption",
                "Spin Pointer Speed", "Slider Pointer Speed", "PointSpeedCaption", "Spin Double Click Speed",
                "Slider Double Click Speed", "DoubleClickSpeedCaption", "Radio scrollspeed_ON_OFF", "Radio one page",
                "Spin scroll speed", "Scroll speed", "ScrollSpeedCaption", "RadioOnePageCaption",
                "Display Pointer Trails", "Slider Pointer Visibility", "PointVisibilityCaption",
                "DisplayPointTrailsCaption", "ResetCaption", "ResetCaption1"},
               Numbered("Mode", 1, 6)})},
        {"skin_dpi_control.ini",
         Join({Numbered("Mode", 1, 6), Numbered("DPICheck", 1, 6), Numbered("DPI", 1, 6), Numbered("DPIColor", 1, 6),
               Numbered("DPIColorMode", 1, 5), Numbered("LightLv", 0, 3), Numbered("BreathSpeed", 0, 3),
               {"DPIModeCaption", "DPIColorCaption", "BreathLightFunc", "BreathLighFuncCaption", "BreathLightColor",
                "Standard Mode", "Breath Mode", "Light", "BrightnessCaption", "Breath Speed", "BreathingCaption"}})},
        {"skin_message.ini",
         {"Caption Title", "Caption Message", "Caption Message1", "BUTTON_EXIT", "BUTTON_OK", "BUTTON_CANCEL"}},
        {"skin_message_hint.ini", {"Caption Title", "Caption Message", "Caption Message1", "BUTTON_EXIT", "BUTTON_OK1"}},
        {"skin_combo.ini",
         {"Caption Title", "Single Key", "Caption Single Key", "None", "Ctrl", "Shift", "Alt", "Win+", "OK", "Cancel",
          "BUTTON_EXIT"}},
        {"skin_fire_button.ini",
         {"Caption Title", "btn", "Btn Caption", "times", "Repeat Caption", "Repeat Hint Caption", "OK", "Cancel",
          "BUTTON_EXIT"}},
        {"skin_keyboard.ini",
         {"Caption Title", "btn", "Btn Caption", "times", "Repeat Caption", "Repeat Hint Caption", "OK", "Cancel",
          "BUTTON_EXIT"}},
        {"skin_macro_manager.ini",
         {"Caption Title", "Macro", "Caption Macro Select", "BUTTON_List_MacroName", "Caption Key Sequence",
          "BUTTON_List_key_sequence", "BUTTON_New", "BUTTON_Delete", "BUTTON_Start_Record", "BUTTON_Delay_ON_OFF",
          "BUTTON_LoopTimes_ON_OFF", "Edit_Times", "OK", "Cancel", "BUTTON_EXIT"}},
    };
    return names;
}

class ShippedSkin : public testing::TestWithParam<std::string> {};

TEST_P(ShippedSkin, DefinesEveryControlInsideItsLooks)
{
    const SkinDefinition d = ReadSkinDefinition((kSkins + QString::fromStdString(GetParam())).toStdString());
    const QImage normal = LoadSkinImage(kSkins + QString::fromStdString(d.Normal));
    ASSERT_FALSE(normal.isNull()) << d.Normal;
    for (const std::string& look : {d.Over, d.Down, d.Disable}) {
        const QImage image = LoadSkinImage(kSkins + QString::fromStdString(look));
        ASSERT_FALSE(image.isNull()) << look;
        EXPECT_EQ(image.size(), normal.size()) << look;
    }
    // Only files without "_control" in their name are treated as windows, and only those must have
    // a mask of the look's size.
    const bool dialog = GetParam() != "skin_home_control.ini" && GetParam().find("_control") == std::string::npos;
    if (dialog) {
        const QImage mask = LoadSkinImage(kSkins + QString::fromStdString(d.Mask));
        ASSERT_FALSE(mask.isNull()) << "windows are shaped by a mask";
        EXPECT_EQ(mask.size(), normal.size());
    }

    std::set<std::string> defined;
    for (const ControlLine& c : d.Controls) {
        // insert returns false for a name already seen, which marks a duplicate.
        EXPECT_TRUE(defined.insert(c.Name).second) << "duplicate " << c.Name;
        EXPECT_GE(c.X, 0) << c.Name;
        EXPECT_GE(c.Y, 0) << c.Name;
        // A control may end exactly at the right or bottom edge: X + W equal to the width is
        // allowed.
        EXPECT_LE(c.X + c.W, normal.width()) << c.Name;
        EXPECT_LE(c.Y + c.H, normal.height()) << c.Name;
    }
    for (const std::string& name : RequiredNames().at(GetParam()))
        EXPECT_TRUE(defined.count(name)) << GetParam() << " lacks " << name;
}

TEST_P(ShippedSkin, HasEveryPictureAtTwiceTheSize)
{
    const SkinDefinition d = ReadSkinDefinition((kSkins + QString::fromStdString(GetParam())).toStdString());
    // Files that name no mask leave that entry empty, and it is skipped.
    for (const std::string& name : {d.Normal, d.Over, d.Down, d.Disable, d.Mask}) {
        if (name.empty())
            continue;
        const QString path = kSkins + QString::fromStdString(name);
        const QImage single = LoadSkinImage(path);
        // PictureSetFile gives the path of the 2x picture, which must be exactly twice the 1x size
        // in both directions.
        const QImage twice = LoadSkinImage(PictureSetFile(path, 2));
        ASSERT_FALSE(twice.isNull()) << name;
        EXPECT_EQ(twice.size(), single.size() * 2) << name;
    }
}

TEST_P(ShippedSkin, MaskShapesTheWholeFrameAndItsDoubleTheSameShape)
{
    const SkinDefinition d = ReadSkinDefinition((kSkins + QString::fromStdString(GetParam())).toStdString());
    if (d.Mask.empty())
        return;
    const QString path = kSkins + QString::fromStdString(d.Mask);
    const QImage mask = LoadSkinImage(path);
    // The union of the opaque runs must reach every edge, so the shape covers the frame up to its
    // last column and row.
    const auto runs = OpaqueRuns(mask, kWhite);
    SkinRect covered;
    for (const SkinRect& r : runs)
        covered = Union(covered, r);
    EXPECT_EQ(covered, (SkinRect{0, 0, mask.width(), mask.height()})) << "up to the last column and row";
    // The rounded corners are alike: the mask is its own mirror image.
    EXPECT_EQ(mask, mask.mirrored(true, false));
    EXPECT_EQ(mask, mask.mirrored(false, true));
    // A window is shaped in skin pixels: the 2x mask is the same shape.
    EXPECT_EQ(OpaqueRuns(LoadSkinImage(PictureSetFile(path, 2)), kWhite, 2), runs);
    EXPECT_EQ(LoadSkinImage(PictureSetFile(path, 2)),
              mask.scaled(mask.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedSkin,
                         testing::Values("skin_config.ini", "skin_home_control.ini", "skin_button_control.ini",
                                         "skin_adv_control.ini", "skin_dpi_control.ini", "skin_message.ini",
                                         "skin_message_hint.ini", "skin_combo.ini", "skin_fire_button.ini",
                                         "skin_keyboard.ini", "skin_macro_manager.ini"),
                         [](const testing::TestParamInfo<std::string>& file) {
                             // Test names are the file name up to its first dot, such as
                             // skin_config.
                             return file.param.substr(0, file.param.find('.'));
                         });

TEST(ShippedSkin, ControlsDoNotOverlapUnlessOneDrawsIntoTheOther)
{
    // Image areas (BtnExt, MouseImage) and the page place are meant to lie
    // over or inside other controls; everything else keeps apart.
    for (const auto& [file, names] : RequiredNames()) {
        const SkinDefinition d = ReadSkinDefinition((kSkins + QString::fromStdString(file)).toStdString());
        for (std::size_t i = 0; i < d.Controls.size(); ++i) {
            for (std::size_t j = i + 1; j < d.Controls.size(); ++j) {
                const ControlLine& a = d.Controls[i];
                const ControlLine& b = d.Controls[j];
                // rfind at position 0 is a prefix test, so every BtnExt1 to BtnExt13 counts as a
                // placeholder.
                const auto placeholder = [](const std::string& n) {
                    return n.rfind("BtnExt", 0) == 0 || n == "MouseImage" || n == "Page position";
                };
                if (placeholder(a.Name) || placeholder(b.Name))
                    continue;
                // Two places are apart when one ends at or before the other begins on either axis;
                // a at X 10 with W 40 ends at 50, so b at X 50 only touches it and counts as
                // apart.
                const bool apart = a.X + a.W <= b.X || b.X + b.W <= a.X || a.Y + a.H <= b.Y || b.Y + b.H <= a.Y;
                EXPECT_TRUE(apart) << file << ": " << a.Name << " overlaps " << b.Name;
            }
        }
    }
}

TEST(ShippedSkin, PicturesTheProgramLoadsAreThere)
{
    const QImage thumb = LoadSkinImage(kSkins + "scroll_arrow_down.bmp");
    ASSERT_FALSE(thumb.isNull());
    // The middle of the thumb's left column must be 0xFF00FF, the colour drawn as transparent.
    EXPECT_EQ(PixelAt(thumb, 0, thumb.height() / 2), 0xFF00FFu) << "the thumb's transparent colour";
    EXPECT_FALSE(LoadSkinImage(kSkins + "BatteryStateNone.bmp").isNull());
    // BatteryState0 to BatteryState6, both ends included.
    for (int i = 0; i <= 6; ++i)
        EXPECT_FALSE(LoadSkinImage(kSkins + QStringLiteral("BatteryState%1.bmp").arg(i)).isNull()) << i;
    // Mouse pictures 0 to 13, each 200 by 400, with a 2x picture of 400 by 800.
    for (int i = 0; i <= 13; ++i) {
        const QString path = kSkins + QStringLiteral("MouseImage/MouseImage%1.jpg").arg(i);
        const QImage mouse = LoadSkinImage(path);
        ASSERT_FALSE(mouse.isNull()) << i;
        EXPECT_EQ(mouse.size(), QSize(200, 400));
        EXPECT_EQ(LoadSkinImage(PictureSetFile(path, 2)).size(), QSize(400, 800)) << i;
    }
    for (const char* name : {"scroll_arrow_down.bmp", "BatteryStateNone.bmp", "BatteryState6.bmp"}) {
        const QString path = kSkins + QString::fromLatin1(name);
        EXPECT_EQ(LoadSkinImage(PictureSetFile(path, 2)).size(), LoadSkinImage(path).size() * 2) << name;
    }
    const QImage thumb2x = LoadSkinImage(PictureSetFile(kSkins + "scroll_arrow_down.bmp", 2));
    EXPECT_EQ(PixelAt(thumb2x, 0, thumb2x.height() / 2), 0xFF00FFu);
    // The icons lie one folder above the skin folder.
    EXPECT_TRUE(QFile::exists(kSkins + "../Icon.ico"));
    EXPECT_TRUE(QFile::exists(kSkins + "../IconUnplug.ico"));
}

} // namespace
} // namespace halcyrix
