#pragma once

#include "dialogs/key_capture.h"
#include "dialogs/key_field_edit.h"
#include "macros/macro_library.h"
#include "profiles/button_slot.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

namespace halcyrix {

class InterfaceLanguage;
class SkinImageView;
class TSkin;
struct TSkinButton;

// The skinned dialog form behind the button functions that need details: the
// combination key (kind 0), the repeated mouse click (1), the repeated
// keyboard key (2) and the macro manager (3). Every dialog works on a copy
// of one button slot, the working slot; only OK hands it back.
class TFormSetup : public QDialog {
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
    MacroLibrary& Library() { return library_; }
    QLineEdit& KeyField() { return keyField_; }
    QLineEdit& RepeatField() { return repeatField_; }
    QLineEdit& SpeedField() { return speedField_; }
    QListWidget& MacroList() { return macroList_; }
    QLineEdit& NameEditor() { return nameEditor_; }
    QListWidget& EventList() { return eventList_; }
    QMenu& EditMenu() { return editMenu_; }
    QMenu& ButtonMenu() { return buttonMenu_; }
    QAction* EditMenuItem(std::string_view name) const;
    bool Recording() const { return recording_; }
    // What the name editor last told about characters it left out.
    const QString& NameNotice() const { return controlsLeftOutTold_; }
    bool HookInstalled() const { return capture_.Installed(); }
    int Kind() const { return kind_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab goes through the skinned controls and the fields in reading order.
    bool focusNextPrevChild(bool next) override;
    // A close from outside (the window manager, a task switcher) ends the
    // dialog as Cancel does.
    void reject() override;

private:
    // The dialog host (setup_dialog.cpp).
    QString Caption(int index) const;
    // One of the dialog's own texts (English, Simplified and Traditional
    // Chinese) in the interface language.
    QString OwnText(const std::array<const char*, 3>& texts) const;
    void Callback(TSkin& surface, TSkinButton& control);
    void PlaceOn(QWidget& widget, std::string_view controlName);
    void PlaceForm();
    void ApplyLabels();
    void ApplyKeyDialogLabels();
    void ApplyManagerMenuCaptions();
    void EndDialog(int result);
    void FocusDefault();
    void SetKeyboardHook(bool on, bool remember);
    void ClampNumberField(QLineEdit& field);
    void TellControlsLeftOut();
    // Tells the user, once the key event is done with, that a key cannot be used.
    void RefuseKey(const QString& keyName);

    // The macro manager (macro_manager.cpp).
    void BuildEditMenu();
    void SetupManager();
    void OpenManagerLibrary();
    void FillFromWorkingSlot();
    void ReloadFromSelection();
    void MacroSelectionChanged();
    void ManagerCallback(TSkinButton& control);
    void NewMacro();
    void DeleteSelectedMacro();
    void FinishNaming(bool accept);
    void EnableManager(bool enable);
    void SetRecordLook();
    void StartRecording(int insertPosition);
    void StopRecording();
    void RecordKey(const QString& name, int code, bool press);
    // Whether a key the capture saw while recording goes into the recording.
    bool TakesRecordedKey(int code, bool press);
    bool CommitManager();
    void SaveLibrary();
    void OpenEditMenu(const QPoint& position);
    void EditMenuChosen(const QString& item);
    int SelectedMacro() const;
    void SelectMacro(int row);
    void RemoveMacroRow(int row);

    // The key dialogs (key_dialogs.cpp).
    void SetupKeyDialog();
    void FillKeyDialog();
    void KeyDialogCallback(TSkinButton& control);
    bool CommitKeyDialog();
    void ShowMouseButton(int button);

    Environment env_;
    QWidget* mainWindow_;
    SkinImageView* imageMain_;  // owned by the dialog as its child
    std::unique_ptr<TSkin> surface_;
    QLineEdit speedField_, repeatField_;
    KeyFieldEdit keyField_;
    QListWidget macroList_;
    QLineEdit nameEditor_;
    QListWidget eventList_;
    QMenu buttonMenu_;  // the mouse-click dialog's LB / RB / MB
    QMenu editMenu_;    // the event list's edit menu
    MacroLibrary library_;
    KeyCapture capture_;
    ButtonSlot working_{};
    int kind_ = -1;
    int repeatMin_ = 0, repeatMax_ = 20;
    int mouseButton_ = 0;  // the mouse-click dialog's choice: 0 left, 1 right, 2 middle
    bool hookWanted_ = false;
    int lastVk_ = -1, lastFlags_ = 0;  // the last key seen; -1 none since the hook was switched
    bool recording_ = false;
    bool escapeStops_ = false;  // the recording was started from the keyboard: Esc ends it
    std::set<int> pressedInRecording_;  // keys pressed in this recording: only their releases count
    QString controlsLeftOutTold_;
    bool refusing_ = false;  // a refused key's message is pending or shown
    int insertPosition_ = -1;
    int shownMacro_ = -1;  // the library row the working slot was loaded from
};

} // namespace halcyrix
