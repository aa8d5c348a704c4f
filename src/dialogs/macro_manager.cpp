#include "dialogs/macro_manager.h"

#include "dialogs/dialog_names.h"
#include "dialogs/event_rows.h"
#include "dialogs/macro_name_validator.h"
#include "dialogs/number_field.h"
#include "macros/event_sequence.h"
#include "macros/slot_display_text.h"
#include "profiles/assignment_templates.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace halcyrix {

namespace {

constexpr int kMaxRows = static_cast<int>(kMaxEvents);
constexpr int kNamePasteUnits = 1024;
constexpr SkinColour kRecordingColour = 0x0000B4;  // red 180

// The caption table has no words for a library that was not saved; the
// manager's own, in English, Simplified and Traditional Chinese.
constexpr std::array<const char*, 3> kLibraryUnread{
    "The macro file (macro.mlb) could not be read, so the macros were not saved and the file is left as it is.",
    "无法读取宏文件 (macro.mlb)，因此宏没有保存，该文件保持原样。",
    "無法讀取巨集檔案 (macro.mlb)，因此巨集沒有儲存，該檔案保持原樣。",
};
constexpr std::array<const char*, 3> kLibraryNotSaved{
    "The macros could not be saved in the data folder, so the changes made in the macro manager will be lost.",
    "宏无法保存到数据文件夹，在宏管理器中所做的更改将会丢失。",
    "巨集無法儲存到資料夾，在巨集管理器中所做的變更將會遺失。",
};
// Said where the name is typed when a paste held line breaks and the like.
constexpr std::array<const char*, 3> kControlsLeftOut{
    "Line breaks, tabs and other control characters cannot be part of a name; they were left out.",
    "名称中不能包含换行、制表符等控制字符，已将其略去。",
    "名稱中不能包含換行、定位字元等控制字元，已將其略去。"};

} // namespace

MacroManager::MacroManager(SetupHost& host)
    : host_(host), editMenu_([this](const QString& item) { EditMenuChosen(item); })
{
    macroList_.setFrameShape(QFrame::NoFrame);
    macroList_.setUniformItemSizes(true);
    // A click reloads the macro even when it was already chosen; arrow keys,
    // Home and End, type-ahead and a press dragged to another row choose
    // another without a click.
    connect(&macroList_, &QListWidget::itemClicked, this, [this] { ReloadFromSelection(); });
    connect(&macroList_, &QListWidget::itemSelectionChanged, this, [this] { MacroSelectionChanged(); });
    nameEditor_.setFrame(false);
    // The validator cuts a name to 15 units at a whole character; the
    // editor's own limit would cut a pasted one inside a character first.
    nameEditor_.setMaxLength(kNamePasteUnits);
    nameEditor_.setValidator(new MacroNameValidator([this] { TellControlsLeftOut(); }, &nameEditor_));
    nameEditor_.installEventFilter(this);
    eventList_.setFrameShape(QFrame::NoFrame);
    eventList_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    eventList_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&eventList_, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { OpenEditMenu(position); });
}

QAction* MacroManager::EditMenuItem(std::string_view name) const { return editMenu_.Item(name); }

void MacroManager::ApplyLabels()
{
    editMenu_.ApplyCaptions([this](int index) { return host_.Caption(index); });
}

void MacroManager::NameControls(const InterfaceLanguage& language)
{
    NameManagerControls(language, host_.Skin(), {macroList_, eventList_, nameEditor_, host_.Repeat()});
}

void MacroManager::Setup(int)
{
    // 1. The edit menu's texts come with the other captions (ApplyLabels).
    // 2-3. The toggles.
    TSkin& s = host_.Skin();
    s.MakeToggle("BUTTON_Delay_ON_OFF", -1);
    s.MakeToggle("BUTTON_LoopTimes_ON_OFF", -1);
    s.MakeToggle("BUTTON_Start_Record", -1);
    s.SetChecked("BUTTON_LoopTimes_ON_OFF", true);
    // 4-5. The lists and the repeat field, white on black.
    host_.PlaceOn(macroList_, "BUTTON_List_MacroName");
    host_.PlaceOn(eventList_, "BUTTON_List_key_sequence");
    host_.PlaceOn(host_.Repeat(), "Edit_Times");
    host_.Repeat().setReadOnly(s.FindControl("Edit_Times") == nullptr);
    host_.Repeat().SetRange(1, 255);
    for (QListWidget* list : {&macroList_, &eventList_}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::white);
        list->setPalette(palette);
    }
    // 6. Not recording.
    macroList_.setEnabled(true);
    recorder_.Stop();
}

void MacroManager::Fill()
{
    OpenLibrary();
    FillFromWorkingSlot();
}

void MacroManager::OpenLibrary()
{
    library_.Load(host_.ProfileFolder());
    {
        // Filling the list chooses nothing yet: the working slot still
        // names the macro to choose.
        const QSignalBlocker quiet(macroList_);
        macroList_.clear();
        for (const std::u16string& name : library_.Names())
            macroList_.addItem(QString::fromStdU16String(name));
    }
    const int row = library_.FindMacroByName(host_.Working().Head.MacroName.text());
    host_.Skin().SetCaption("Macro", row >= 0 ? macroList_.item(row)->text() : QString());
    host_.Skin().Present(false);
    SelectMacro(row);
    ReloadFromSelection();
    host_.Skin().SetEnabled("BUTTON_New", library_.Count() < kMaxMacros);
}

int MacroManager::SelectedMacro() const
{
    const QList<QListWidgetItem*> selected = macroList_.selectedItems();
    return selected.isEmpty() ? -1 : macroList_.row(selected.front());
}

void MacroManager::SelectMacro(int row)
{
    // The manager's own choice: its caller reloads when it should, so the
    // list's signals would only reload too early.
    const QSignalBlocker quiet(macroList_);
    macroList_.clearSelection();
    if (row >= 0 && row < macroList_.count()) {
        macroList_.setCurrentRow(row);
        macroList_.item(row)->setSelected(true);
    }
}

void MacroManager::RemoveMacroRow(int row)
{
    const QSignalBlocker quiet(macroList_);  // the list must not choose a neighbour by itself
    delete macroList_.takeItem(row);
}

void MacroManager::MacroSelectionChanged()
{
    // Whatever chose another macro, the working slot becomes that one, so that
    // OK and the end of a recording store each macro's own events in it.
    if (SelectedMacro() != shownMacro_)
        ReloadFromSelection();
}

void MacroManager::FillFromWorkingSlot()
{
    const ButtonSlot& working = host_.Working();
    eventList_.setUpdatesEnabled(false);
    eventList_.clear();
    const AssignmentTemplate& t = working.Template;
    for (int k = 0; k < EventCountOf(t); ++k) {
        const KeyCode code = t.EventCodes[static_cast<std::size_t>(k)];
        QString name = KeyNameText(code);
        if (name.isEmpty()) {
            const MouseButtonCode* button = MouseButtonOfCode(code);
            if (button == nullptr)
                continue;  // a code without a name has no row
            name = QString::fromLatin1(button->Name);
        }
        eventList_.addItem(MakeEventRow(name, code, IsPress(t, k)));
    }
    eventList_.setUpdatesEnabled(true);
    eventList_.scrollToBottom();
    host_.Repeat().setText(QString::number(working.Head.RepeatCount == 0 ? 1 : working.Head.RepeatCount));
    host_.Skin().SetChecked("BUTTON_Delay_ON_OFF", working.Head.DelayFlag != 0);
    const char* modes[] = {"repeat1", "repeat2", "repeat3"};
    for (std::size_t i = 0; i < 3; ++i)
        host_.Skin().SetChecked(modes[i], working.Head.RepeatMode[i] != 0);
    host_.Skin().Present(false);
}

void MacroManager::ReloadFromSelection()
{
    ButtonSlot& working = host_.Working();
    const int row = SelectedMacro();
    const auto repeatMode = working.Head.RepeatMode;
    working = row >= 0 ? library_.MacroAt(row) : NewMacroSlot();
    shownMacro_ = row;
    // The button's own repeat mode stays, also across a moment without a
    // chosen macro, so that the macro finally given to it has it. A slot
    // without one (the manager opened on its own) takes the macro's.
    if (std::count(repeatMode.begin(), repeatMode.end(), 1) == 1)
        working.Head.RepeatMode = repeatMode;
    FillFromWorkingSlot();
    host_.Skin().SetEnabled("BUTTON_Delete", row >= 0);
    host_.Repeat().setEnabled(row >= 0);
    host_.Skin().SetEnabled("BUTTON_Delay_ON_OFF", row >= 0);
}

void MacroManager::Clicked(TSkinButton& control)
{
    const std::string_view name = control.Name;
    if (name == "BUTTON_New")
        NewMacro();
    else if (name == "BUTTON_Delete")
        DeleteSelectedMacro();
    else if (name == "BUTTON_Start_Record")
        ToggleRecording(control);
    else if (name == "BUTTON_Delay_ON_OFF")
        host_.Working().Head.DelayFlag = control.Checked ? 1 : 0;
}

void MacroManager::NewMacro()
{
    const int index = library_.AddMacro(NewMacroSlot());
    if (index < 0)
        return;
    {
        const QSignalBlocker quiet(macroList_);
        macroList_.addItem(QString());
    }
    host_.Working() = NewMacroSlot();
    SelectMacro(index);
    ReloadFromSelection();
    EnableControls(false);
    const QRect row = macroList_.visualItemRect(macroList_.item(index));
    nameEditor_.setGeometry(row.translated(macroList_.geometry().topLeft() + macroList_.viewport()->pos()));
    nameEditor_.clear();
    controlsLeftOutTold_.clear();
    nameEditor_.show();
    nameEditor_.raise();
    nameEditor_.setFocus();
}

void MacroManager::FinishNaming(bool accept)
{
    const int index = SelectedMacro();
    const std::u16string name = nameEditor_.text().toStdU16String();
    if (accept && !name.empty()) {
        const int existing = library_.FindMacroByName(name);
        if (existing < 0) {
            ButtonSlot& working = host_.Working();
            library_.RenameMacro(index, name, working);
            macroList_.item(index)->setText(QString::fromStdU16String(working.Head.MacroName.text()));
        } else {
            // The name is taken: the macro that has it is chosen, the new one goes.
            SelectMacro(existing);
            ReloadFromSelection();
            const int select = library_.DeleteMacro(index, existing);
            RemoveMacroRow(index);
            SelectMacro(select);
        }
    } else {
        const int select = library_.DeleteMacro(index, index);
        RemoveMacroRow(index);
        SelectMacro(select);
        ReloadFromSelection();
    }
    // The keyboard goes back to New, not wherever hiding the editor sends it.
    const bool typing = nameEditor_.hasFocus();
    nameEditor_.hide();
    // Emptied while unseen: emptied as it next shows, its caret moving made
    // a screen reader take it for focused already and leave its focus unsaid.
    nameEditor_.clear();
    EnableControls(true);
    if (typing)
        host_.FocusControl("BUTTON_New");
}

void MacroManager::TellControlsLeftOut()
{
    const QString text = host_.OwnText(kControlsLeftOut);
    controlsLeftOutTold_ = text;
    QToolTip::showText(nameEditor_.mapToGlobal(QPoint(0, nameEditor_.height())), text, &nameEditor_);
}

bool MacroManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &nameEditor_ && event->type() == QEvent::KeyPress && nameEditor_.isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            FinishNaming(key != Qt::Key_Escape);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MacroManager::DeleteSelectedMacro()
{
    if (host_.ShowMessage(QStringLiteral("skin_message.ini"), host_.Caption(106)) != 1)
        return;
    const int index = SelectedMacro();
    if (index < 0)
        return;
    const int select = library_.DeleteMacro(index, index);
    RemoveMacroRow(index);
    SelectMacro(select);
    ReloadFromSelection();
    host_.Skin().SetEnabled("BUTTON_New", library_.Count() < kMaxMacros);
}

void MacroManager::EnableControls(bool enable)
{
    TSkin& s = host_.Skin();
    macroList_.setEnabled(enable);
    eventList_.setEnabled(enable);
    const bool selected = SelectedMacro() >= 0;
    s.SetEnabled("BUTTON_Delete", enable && selected);
    s.SetEnabled("BUTTON_New", enable && library_.Count() < kMaxMacros);
    host_.Repeat().setEnabled(enable);
    s.SetEnabled("BUTTON_Delay_ON_OFF", enable);
    s.SetEnabled("OK", enable);
    s.SetEnabled("BUTTON_OK", enable);
}

void MacroManager::End()
{
    // A recording ends with the dialog and is not committed.
    recorder_.Stop();
    nameEditor_.hide();
    EnableControls(true);
}

void MacroManager::SetRecordLook()
{
    const bool recording = Recording();
    host_.Skin().SetLabel("BUTTON_Start_Record", host_.Caption(recording ? 70 : 69), 0, 10,
                          recording ? kRecordingColour : kWhite, false, false, {});
    host_.Skin().SetChecked("BUTTON_Start_Record", recording);
    host_.Skin().Present(false);
}

void MacroManager::ToggleRecording(TSkinButton& control)
{
    if (!Recording() && (macroList_.count() == 0 || SelectedMacro() < 0 || nameEditor_.isVisible())) {
        host_.Skin().SetChecked(control.Name, false);
        host_.ShowMessage(QStringLiteral("skin_message_hint.ini"), host_.Caption(105));
        return;
    }
    if (Recording())
        StopRecording();
    else
        StartRecording(-1);
}

void MacroManager::StartRecording(int insertPosition)
{
    // 1. A fresh recording replaces the macro's events.
    ButtonSlot& working = host_.Working();
    if (insertPosition < 0) {
        working.Template = TemplateOf(kTemplateMacro);
        FillFromWorkingSlot();
    }
    // 2. The record control says so.
    recorder_.Start(eventList_.count(), insertPosition, working.Head.DelayFlag != 0, KeyboardMode(eventList_));
    SetRecordLook();
    // 3. Only the event list stays usable.
    EnableControls(false);
    eventList_.setEnabled(true);
    // 4. Keys from now on.
    host_.CaptureKeys(true);
}

void MacroManager::StopRecording()
{
    recorder_.Stop();
    SetRecordLook();
    host_.CaptureKeys(false);
    EnableControls(true);
    if (eventList_.count() > 0)
        Commit();
    ReloadFromSelection();
}

std::optional<bool> MacroManager::OwnKey(int vk, bool press)
{
    // Esc ends a recording begun from the keyboard, and goes no further.
    if (!recorder_.EndsOn(vk))
        return std::nullopt;
    if (press)
        StopRecording();
    return true;
}

bool MacroManager::TakeKey(KeyCode code, bool press)
{
    const MacroRecorder::Step step = recorder_.Take(code, press);
    if (step.What == MacroRecorder::Outcome::Recorded)
        RecordRow(code, press, step);
    return step.What == MacroRecorder::Outcome::Refused;
}

void MacroManager::RecordRow(KeyCode code, bool press, const MacroRecorder::Step& step)
{
    QListWidgetItem* row = MakeEventRow(KeyNameText(code), code, press);  // in the user's layout
    InsertEventRow(eventList_, step.Row, row);
    if (step.Inserted) {
        eventList_.setCurrentItem(row);
        eventList_.scrollToItem(row, QAbstractItemView::PositionAtCenter);
    } else {
        eventList_.scrollToBottom();
    }
    if (step.Full)
        StopRecording();
}

bool MacroManager::Commit()
{
    ButtonSlot& working = host_.Working();
    const int index = SelectedMacro();
    // The working slot holds the macro it was loaded from; stored under
    // another row it would replace that macro.
    if (eventList_.count() > kMaxRows || index < 0 || index != shownMacro_)
        return false;
    ClearEvents(working.Template);
    for (int i = 0; i < eventList_.count(); ++i) {
        const int value = eventList_.item(i)->data(Qt::UserRole).toInt();
        AppendEvent(working.Template, static_cast<std::uint8_t>(value & 0xFF), (value & kPressBit) != 0);
    }
    return library_.StoreMacro(index, working);
}

bool MacroManager::Accept()
{
    const bool committed = Commit();
    SaveLibrary();  // OK saves the library, whatever the commit did
    return committed;
}

void MacroManager::SaveLibrary()
{
    // Told as OK ends: what was edited lives on only in memory, until the
    // manager opens again.
    if (library_.Save(host_.ProfileFolder()))
        return;
    host_.ShowMessage(QStringLiteral("skin_message_hint.ini"),
                      host_.OwnText(library_.KeepsUnreadFile() ? kLibraryUnread : kLibraryNotSaved));
}

void MacroManager::OpenEditMenu(const QPoint& position)
{
    if (Recording() || eventList_.currentRow() < 0 || eventList_.selectedItems().isEmpty())
        return;
    editMenu_.Open(eventList_.viewport()->mapToGlobal(position), eventList_.count());
}

void MacroManager::EditMenuChosen(const QString& item)
{
    const int row = eventList_.currentRow();
    if (row < 0)
        return;
    if (item == "Delete") {
        delete eventList_.takeItem(row);
    } else if (item == "StartRecordBefore" || item == "StartRecordAfter") {
        StartRecording(item == "StartRecordBefore" ? row : row + 1);
    } else {
        for (const MouseButtonCode& b : kMouseButtons) {
            const QString stem = QString::fromLatin1(b.Item);
            if (!item.startsWith(stem))
                continue;
            const QString action = item.mid(stem.size());
            const QString name = QString::fromLatin1(b.Name);
            if (action == "Down" || action == "Click")
                eventList_.insertItem(row, MakeEventRow(name, b.Code, true));
            if (action == "Up" || action == "Click")
                eventList_.insertItem(action == "Click" ? row + 1 : row, MakeEventRow(name, b.Code, false));
            return;
        }
    }
}

} // namespace halcyrix
