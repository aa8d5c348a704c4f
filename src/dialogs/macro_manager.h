#pragma once

#include "dialogs/event_edit_menu.h"
#include "dialogs/setup_part.h"
#include "macros/macro_library.h"
#include "macros/macro_recorder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QObject>

namespace halcyrix {

// The macro manager (kind 3): the library's macros, their names and their
// events, and the recording of keys into the chosen macro. OK stores the
// chosen macro in the working slot and saves the library.
class MacroManager final : public QObject, public SetupPart {
public:
    explicit MacroManager(SetupHost& host);

    void Setup(int kind) override;
    void Fill() override;
    bool CapturesAtOnce() const override { return false; }
    bool StartsInField() const override { return false; }
    void ApplyLabels() override;
    void NameControls(const InterfaceLanguage& language) override;
    void Clicked(TSkinButton& control) override;
    bool Accept() override;
    void End() override;
    bool TakesKeys() const override { return recorder_.Recording(); }
    std::optional<bool> OwnKey(int vk, bool press) override;
    bool TakeKey(KeyCode code, bool press) override;

    MacroLibrary& Library() { return library_; }
    QListWidget& MacroList() { return macroList_; }
    QLineEdit& NameEditor() { return nameEditor_; }
    QListWidget& EventList() { return eventList_; }
    QMenu& EditMenu() { return editMenu_.Menu(); }
    QAction* EditMenuItem(std::string_view name) const;
    bool Recording() const { return recorder_.Recording(); }
    // What the name editor last told about characters it left out.
    const QString& NameNotice() const { return controlsLeftOutTold_; }

protected:
    // Enter and Esc end the naming of a new macro.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenLibrary();
    void FillFromWorkingSlot();
    void ReloadFromSelection();
    void MacroSelectionChanged();
    void NewMacro();
    void DeleteSelectedMacro();
    void FinishNaming(bool accept);
    void TellControlsLeftOut();
    void EnableControls(bool enable);
    void SetRecordLook();
    void ToggleRecording(TSkinButton& control);
    void StartRecording(int insertPosition);
    void StopRecording();
    void RecordRow(KeyCode code, bool press, const MacroRecorder::Step& step);
    bool Commit();
    void SaveLibrary();
    void OpenEditMenu(const QPoint& position);
    void EditMenuChosen(const QString& item);
    int SelectedMacro() const;
    void SelectMacro(int row);
    void RemoveMacroRow(int row);

    SetupHost& host_;
    QListWidget macroList_;
    QLineEdit nameEditor_;
    QListWidget eventList_;
    EventEditMenu editMenu_;
    MacroLibrary library_;
    MacroRecorder recorder_;
    QString controlsLeftOutTold_;
    int shownMacro_ = -1;  // the library row the working slot was loaded from
};

} // namespace halcyrix
