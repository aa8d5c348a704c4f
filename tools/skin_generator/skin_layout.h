#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace halcyrix::skingen {

// How a control is drawn in the four looks.
enum class Shape {
    Button,     // rounded push button
    Accent,     // primary push button (OK, Apply)
    Icon,       // small square button with a glyph (minimise, close, help, web)
    Tab,        // page tab
    Pill,       // radio shown as a selectable pill (report rates, CPI modes, profiles)
    Dot,        // small round radio
    Check,      // check box
    Swatch,     // colour swatch: a near-white shape the program recolours
    Spin,       // number field with two 15-pixel arrows at the right
    Slider,     // straight slider track
    Arc,        // circular arc slider
    Level,      // level bar (battery)
    Label,      // text only, drawn by the program
    Field,      // recessed field that a text box or list covers
    Area,       // picture place, nothing drawn
};

enum class Glyph { None, Minimise, Close, Help, Web, Language, Record, Plus, Minus };

struct Ring {
    QPoint centre;
    int outer = 0;
    int inner = 0;
    QPoint start;
    QPoint end;
};

struct Control {
    QString name;
    QRect rect;
    Shape shape = Shape::Button;
    Glyph glyph = Glyph::None;
    Ring ring{};  // for Shape::Arc
    QString mark;  // a language-neutral mark drawn into the looks ("125 Hz")
};

// A panel drawn into the background: a card with an optional header rule.
struct Panel {
    QRect rect;
    bool header = false;
};

struct Surface {
    QString file;   // definition file name
    QString stem;   // prefix of its pictures
    QSize size;
    bool masked = false;
    bool titleBar = false;  // product mark and title band at the top
    std::vector<Panel> panels;
    std::vector<Control> controls;
    QString startPosition;  // "x,y" or empty
};

// Where the pages sit in the main window's frame ("Page position"); every
// page surface has this size.
inline constexpr QRect kPagePlace(216, 112, 668, 424);
// The home page's cards, kept clear of its art: the program linked to the
// shown profile, and the battery warning settings.
inline constexpr QRect kHomeLinkPanel(16, 150, 336, 130);
inline constexpr QRect kHomeBatteryPanel(16, 292, 336, 120);

// Every surface the program builds, with the controls its pages look up.
std::vector<Surface> AllSurfaces();

} // namespace halcyrix::skingen
