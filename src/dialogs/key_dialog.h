#pragma once

#include "dialogs/key_field_edit.h"
#include "dialogs/number_field.h"
#include "dialogs/setup_part.h"

#include <QMenu>

namespace halcyrix {

// The dialogs that give a button one key or click: the combination key
// (kind 0: modifiers and a key), the repeated mouse click (1) and the
// repeated keyboard key (2). The key field takes the key the capture sees
// while it has the focus.
class KeyDialog final : public SetupPart {
public:
    explicit KeyDialog(SetupHost& host);

    void Setup(int kind) override;
    void Fill() override;
    bool CapturesAtOnce() const override;
    bool StartsInField() const override { return !keyField_.isHidden(); }
    void ApplyLabels() override;
    void NameControls(const InterfaceLanguage& language) override;
    void Clicked(TSkinButton& control) override;
    bool Accept() override;
    void End() override {}
    bool TakesKeys() const override { return keyField_.isVisible() && keyField_.hasFocus(); }
    std::optional<bool> OwnKey(int vk, bool press) override;
    bool TakeKey(KeyCode code, bool press) override;

    QLineEdit& KeyField() { return keyField_; }
    NumberField& SpeedField() { return speedField_; }
    QMenu& ButtonMenu() { return buttonMenu_; }

private:
    enum Kind { Combo = 0, Click = 1, Keyboard = 2 };

    void ShowKey(KeyCode key);
    void ShowMouseButton(int button);
    void ShowModifiers(bool none);
    bool AcceptCombination();
    bool AcceptRepeated();

    SetupHost& host_;
    KeyFieldEdit keyField_;
    NumberField speedField_{2, 255};
    QMenu buttonMenu_;  // the mouse-click dialog's LB / RB / MB
    int kind_ = Combo;
    int mouseButton_ = 0;  // the mouse-click dialog's choice: 0 left, 1 right, 2 middle
};

} // namespace halcyrix
