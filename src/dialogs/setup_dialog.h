#pragma once

#include "dialogs/key_capture.h"
#include "dialogs/key_dialog.h"
#include "dialogs/macro_manager.h"
#include "dialogs/number_field.h"
#include "dialogs/setup_part.h"
#include "macros/held_key_filter.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>

namespace halcyrix {

class SkinImageView;

// The skinned dialog form behind the button functions that need details: the
// combination key (kind 0), the repeated mouse click (1), the repeated
// keyboard key (2) and the macro manager (3). It opens, places, captions and
// ends them, and hands them the keys it captures; the key dialog and the
// macro manager do the rest. Every dialog works on a copy of one button
// slot, the working slot; only OK hands it back.
class TFormSetup : public QDialog, private SetupHost {
    Q_OBJECT

public:
    enum Kind { ComboKey = 0, MouseClick = 1, KeyboardKey = 2, MacroManager = 3 };

    // What the dialogs need from the program.
    struct Environment {
        QString SkinFolder;                  // ends with a separator
        std::filesystem::path ProfileFolder; // where macro.mlb lives
        const InterfaceLanguage* Language = nullptr;
        // The skinned message box: 1 for OK, 2 otherwise.
        std::function<int(const QString& skinFile, const QString& text, const QString& title, const QString& note)>
            MessageBox;
    };

    TFormSetup(Environment environment, QWidget* mainWindow);
    ~TFormSetup() override;

    // Opens the dialog of `kind` on a copy of `slot`, modally: 1 when it was
    // closed with OK (and `slot` now holds the result), 2 otherwise.
    int RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot);
    // Ends an open dialog as Cancel does (the receiver went, the program ends).
    void CancelDialog();
    // The open dialog's texts in the interface language, its window title
    // (the caption it shows) among them: when it opens and when the
    // language changes while it is open.
    void ApplyCaptions();

    // A key the capture saw, with the name a message would give it; true
    // swallows it.
    bool OnHookedKey(int vk, int flags, const QString& keyName = {});
    // The program became the active application, or stopped being it.
    void ApplicationStateChanged(Qt::ApplicationState state);

    // What the dialog shows, for its callers and tests.
    TSkin* Surface() const { return surface_.get(); }
    const ButtonSlot& WorkingSlot() const { return working_; }
    MacroLibrary& Library() { return manager_.Library(); }
    QLineEdit& KeyField() { return keyDialog_.KeyField(); }
    QLineEdit& RepeatField() { return repeatField_; }
    QLineEdit& SpeedField() { return keyDialog_.SpeedField(); }
    QListWidget& MacroList() { return manager_.MacroList(); }
    QLineEdit& NameEditor() { return manager_.NameEditor(); }
    QListWidget& EventList() { return manager_.EventList(); }
    QMenu& EditMenu() { return manager_.EditMenu(); }
    QMenu& ButtonMenu() { return keyDialog_.ButtonMenu(); }
    QAction* EditMenuItem(std::string_view name) const { return manager_.EditMenuItem(name); }
    bool Recording() const { return manager_.Recording(); }
    // What the name editor last told about characters it left out.
    const QString& NameNotice() const { return manager_.NameNotice(); }
    bool HookInstalled() const { return capture_.Installed(); }
    int Kind() const { return kind_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes through the skinned controls and the fields in reading order.
    bool focusNextPrevChild(bool next) override;
    // A close from outside (the window manager, a task switcher) ends the
    // dialog as Cancel does.
    void reject() override;

private:
    // What the key dialog and the macro manager use of the form.
    TSkin& Skin() override { return *surface_; }
    ButtonSlot& Working() override { return working_; }
    NumberField& Repeat() override { return repeatField_; }
    QString Caption(int index) const override;
    QString OwnText(const std::array<const char*, 3>& texts) const override;
    void PlaceOn(QWidget& widget, std::string_view controlName) override;
    int ShowMessage(const QString& skinFile, const QString& text) override;
    void CaptureKeys(bool on) override { SetKeyboardHook(on, true); }
    void FocusControl(std::string_view name) override;
    const std::filesystem::path& ProfileFolder() const override { return env_.ProfileFolder; }

    // The native controls over the skin, in the order the keyboard visits
    // controls that lie in the same place.
    std::array<QWidget*, 6> NativeControls();
    void Callback(TSkinButton& control);
    void PlaceForm();
    void ApplyLabels();
    void EndDialog(int result);
    void FocusDefault();
    void SetKeyboardHook(bool on, bool remember);
    // Tells the user, once the key event is done with, that a key cannot be used.
    void RefuseKey(const QString& keyName);

    Environment env_;
    QWidget* mainWindow_;
    SkinImageView* imageMain_;  // owned by the dialog as its child
    std::unique_ptr<TSkin> surface_;
    NumberField repeatField_{0, 20};  // the key dialogs' and the macro manager's
    KeyDialog keyDialog_;
    class MacroManager manager_;
    SetupPart* part_ = nullptr;  // the open dialog's
    KeyCapture capture_;
    HeldKeyFilter heldKeys_;
    ButtonSlot working_{};
    int kind_ = -1;
    bool hookWanted_ = false;
    bool refusing_ = false;  // a refused key's message is pending or shown
};

} // namespace halcyrix
