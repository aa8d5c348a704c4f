#pragma once

#include "skin/skin_geometry.h"
#include "support/temp_dir.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

namespace halcyrix::test {

// A small skin written to a temporary folder: four looks of distinct plain
// colours (with a near-white swatch spot in the normal look), a mask with a
// white margin, a slider thumb, and a definition file.
struct SkinFixture {
    static constexpr QRgb kNormal = 0xFF282828;
    static constexpr QRgb kOver = 0xFF0000C8;
    static constexpr QRgb kDown = 0xFFC80000;
    static constexpr QRgb kDisable = 0xFF00C800;

    explicit SkinFixture(const std::string& controls, bool withDisable = true);

    QString Folder() const { return QString::fromStdString(dir.path().string()) + "/"; }
    static QImage Plain(int w, int h, QRgb colour);
    static void Save(const QImage& image, const std::filesystem::path& path);

    TempDir dir;
};

// The platform colour (0x00BBGGRR) of a QRgb.
SkinColour ColourOf(QRgb rgb);

} // namespace halcyrix::test
