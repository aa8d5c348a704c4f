#pragma once

#include "macros/key_table.h"
#include "profiles/button_slot.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

class QWidget;

namespace halcyrix {

class InterfaceLanguage;
class NumberField;
class TSkin;
struct TSkinButton;

// What the dialog form gives the dialog it shows: the open surface, the
// working slot, the repeat field they share, texts, the message box and the
// key capture.
class SetupHost {
public:
    virtual TSkin& Skin() = 0;
    virtual ButtonSlot& Working() = 0;
    virtual NumberField& Repeat() = 0;
    virtual QString Caption(int index) const = 0;
    // One of the dialogs' own texts (English, Simplified and Traditional
    // Chinese) in the interface language.
    virtual QString OwnText(const std::array<const char*, 3>& texts) const = 0;
    // Lays a native control over the skin control of that name, which then
    // stays hidden; without such a control it stays hidden itself.
    virtual void PlaceOn(QWidget& widget, std::string_view controlName) = 0;
    // The skinned message box: 1 for OK, 2 otherwise, 0 when there is none.
    virtual int ShowMessage(const QString& skinFile, const QString& text) = 0;
    // Keys captured from now on, or no longer.
    virtual void CaptureKeys(bool on) = 0;
    // The keyboard on a control of the surface.
    virtual void FocusControl(std::string_view name) = 0;
    virtual const std::filesystem::path& ProfileFolder() const = 0;

protected:
    ~SetupHost() = default;
};

// One dialog of the form, worked by the form in the order of its opening:
// set up, filled, captioned, clicked, and ended with OK or otherwise.
class SetupPart {
public:
    // Its controls on the fresh surface, for the dialog of `kind`.
    virtual void Setup(int kind) = 0;
    // The working slot (and what else it shows) into its controls.
    virtual void Fill() = 0;
    // Whether keys are captured from the start.
    virtual bool CapturesAtOnce() const = 0;
    // Whether the keyboard starts in a field of its own rather than on OK.
    virtual bool StartsInField() const = 0;
    virtual void ApplyLabels() = 0;
    // The names assistive technology hears for its controls.
    virtual void NameControls(const InterfaceLanguage& language) = 0;
    // A skin control other than OK, Cancel and Exit.
    virtual void Clicked(TSkinButton& control) = 0;
    // OK: whether the working slot now holds the result.
    virtual bool Accept() = 0;
    // The dialog ends, by OK or otherwise.
    virtual void End() = 0;

    // Whether captured keys go into it now (a key field with the focus, a recording).
    virtual bool TakesKeys() const = 0;
    // A key that works the dialog itself, seen before any other rule: whether
    // it is swallowed, or none when it is a key like any other.
    virtual std::optional<bool> OwnKey(int vk, bool press) = 0;
    // A key it takes, repeats dropped (`code` 0 for a key without a number):
    // true when the key is refused.
    virtual bool TakeKey(KeyCode code, bool press) = 0;

protected:
    ~SetupPart() = default;
};

} // namespace halcyrix
