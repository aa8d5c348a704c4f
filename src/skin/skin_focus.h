#pragma once

#include "skin/skin_geometry.h"

#include <QRect>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace halcyrix {

class SkinImageView;
struct TSkinButton;

// Whether the keyboard can reach a control: shown, enabled and one that acts
// (not a label, a picture or a level bar).
bool TakesKeyboardFocus(const TSkinButton& control);

// The order a reader goes through places on a surface: row by row from the
// top, left to right within a row. A place belongs to the row of the first
// place above it whose height its middle lies within, so that a tall place
// (another surface inside this one) takes in the column beside it.
std::vector<int> ReadingOrder(const std::vector<QRect>& places);

// One place Tab stops at: a control of a surface, or a native widget.
struct FocusStop {
    SkinImageView* View = nullptr;  // with Control
    std::string Control;
    QWidget* Widget = nullptr;      // or this

    bool operator==(const FocusStop& other) const
    {
        return View == other.View && Control == other.Control && Widget == other.Widget;
    }
};

// Every place of `window` Tab stops at, in reading order: each surface's
// controls, with the surfaces and native widgets that lie inside a surface
// taking their turn where they lie. Of a radio group only one member is a
// stop (the focused one, else the checked one, else the first); the arrow
// keys move within the group.
std::vector<FocusStop> FocusChain(QWidget& window);

// Moves the keyboard focus of `window` to the next (or previous) stop of its
// chain, round at the ends; false when it has none.
bool MoveKeyboardFocus(QWidget& window, bool next);

// Keyboard mode of a window: on after Tab or a key that works a control, off
// after a press of the mouse. Focus rings show only in keyboard mode, as
// desktops do.
bool KeyboardMode(const QWidget& widget);
void SetKeyboardMode(QWidget& widget, bool on);
// Whether the input of the window of `widget` is locked (a write to the
// mouse): its controls neither take clicks and keys nor act for assistive
// technology, and the keyboard's place stays.
bool InputLocked(const QWidget& widget);
void SetInputLocked(QWidget& window, bool locked);
// A dialog opened from `opener` (null: none) is worked as `opener` is.
void InheritKeyboardMode(QWidget& dialog, const QWidget* opener);

// Gives `view` the focus and puts the keyboard on the first of `names` it
// can reach on the view's surface (a dialog's default button).
void FocusFirstOf(SkinImageView& view, std::initializer_list<std::string_view> names);

} // namespace halcyrix
