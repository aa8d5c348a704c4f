// The macro manager: the library's macros, their names and their events.

#include "macros/dialogs/event_icons.h"
#include "macros/dialogs/setup_dialog.h"

#include "macros/event_sequence.h"
#include "macros/key_table.h"
#include "macros/slot_display_text.h"
#include "profiles/assignment_templates.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace halcyrix {

namespace {

constexpr int kPressBit = 0x100;
constexpr int kMaxRows = static_cast<int>(kMaxEvents);
constexpr int kMenuLimitRows = 39;  // from here on the menu only deletes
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

struct MouseButtonCode {
    const char* Name;  // the row's text, English in every language
    const char* Item;  // the edit menu's submenu
    int Caption;
    KeyCode Code;
};
constexpr MouseButtonCode kMouseButtons[] = {
    {"Left", "Left", 129, 135},     {"Right", "Right", 130, 136},         {"Middle", "Middle", 131, 137},
    {"Forward", "Forward", 132, 139}, {"Backward", "Backward", 133, 138},
};

const MouseButtonCode* MouseButtonOfCode(int code)
{
    for (const MouseButtonCode& b : kMouseButtons) {
        if (b.Code == code)
            return &b;
    }
    return nullptr;
}

QListWidgetItem* MakeRow(const QString& name, int code, bool press)
{
    const bool mouse = MouseButtonOfCode(code) != nullptr;
    const EventIcon icon = mouse ? (press ? EventIcon::MousePress : EventIcon::MouseRelease)
                                 : (press ? EventIcon::KeyPress : EventIcon::KeyRelease);
    auto* item = new QListWidgetItem(EventIconOf(icon), name);  // owned by the list it is put in
    item->setData(Qt::UserRole, code | (press ? kPressBit : 0));
    return item;
}

void InsertRow(QListWidget& list, int index, QListWidgetItem* item)
{
    if (index < 0 || index >= list.count())
        list.addItem(item);
    else
        list.insertItem(index, item);
}

} // namespace

QAction* TFormSetup::EditMenuItem(std::string_view name) const
{
    return editMenu_.findChild<QAction*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void TFormSetup::BuildEditMenu()
{
    const auto add = [this](QMenu& menu, const QString& name) {
        QAction* action = menu.addAction(name);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, name] { EditMenuChosen(name); });
        return action;
    };
    add(editMenu_, QStringLiteral("StartRecordBefore"));
    add(editMenu_, QStringLiteral("StartRecordAfter"));
    add(editMenu_, QStringLiteral("InsertDelay"))->setVisible(false);
    QMenu* mouse = editMenu_.addMenu(QStringLiteral("InsertMouseEvent"));  // owned by the edit menu
    mouse->menuAction()->setObjectName(QStringLiteral("InsertMouseEvent"));
    for (const MouseButtonCode& b : kMouseButtons) {
        QMenu* sub = mouse->addMenu(QString::fromLatin1(b.Item));
        sub->menuAction()->setObjectName(QString::fromLatin1(b.Item));
        for (const char* action : {"Down", "Up", "Click"})
            add(*sub, QString::fromLatin1(b.Item) + QString::fromLatin1(action));
    }
    add(editMenu_, QStringLiteral("EditDelay"))->setVisible(false);
    add(editMenu_, QStringLiteral("Delete"));
}

void TFormSetup::ApplyManagerMenuCaptions()
{
    const std::pair<const char*, int> captions[] = {{"StartRecordBefore", 123}, {"StartRecordAfter", 124},
                                                    {"InsertDelay", 125},       {"InsertMouseEvent", 126},
                                                    {"EditDelay", 127},         {"Delete", 128}};
    for (const auto& [name, caption] : captions)
        EditMenuItem(name)->setText(Caption(caption));
    for (const MouseButtonCode& b : kMouseButtons) {
        EditMenuItem(b.Item)->setText(Caption(b.Caption));
        const std::pair<const char*, int> actions[] = {{"Down", 134}, {"Up", 135}, {"Click", 136}};
        for (const auto& [action, caption] : actions)
            EditMenuItem(std::string(b.Item) + action)->setText(Caption(caption));
    }
}

void TFormSetup::SetupManager()
{
    // 1. The edit menu's texts come with the other captions (ApplyCaptions).
    // 2-3. The toggles.
    TSkin& s = *surface_;
    s.MakeToggle("BUTTON_Delay_ON_OFF", -1);
    s.MakeToggle("BUTTON_LoopTimes_ON_OFF", -1);
    s.MakeToggle("BUTTON_Start_Record", -1);
    s.SetChecked("BUTTON_LoopTimes_ON_OFF", true);
    // 4-5. The lists and the repeat field, white on black.
    PlaceOn(macroList_, "BUTTON_List_MacroName");
    PlaceOn(eventList_, "BUTTON_List_key_sequence");
    PlaceOn(repeatField_, "Edit_Times");
    repeatField_.setReadOnly(s.FindControl("Edit_Times") == nullptr);
    repeatMin_ = 1;
    repeatMax_ = 255;
    for (QListWidget* list : {&macroList_, &eventList_}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::white);
        list->setPalette(palette);
    }
    // 6. Not recording.
    macroList_.setEnabled(true);
    recording_ = false;
    insertPosition_ = -1;
}

void TFormSetup::OpenManagerLibrary()
{
    library_.Load(env_.ProfileFolder);
    {
        // Filling the list chooses nothing yet: the working slot still
        // names the macro to choose.
        const QSignalBlocker quiet(macroList_);
        macroList_.clear();
        for (const std::u16string& name : library_.Names())
            macroList_.addItem(QString::fromStdU16String(name));
    }
    const int row = library_.FindMacroByName(working_.Head.MacroName.text());
    surface_->SetCaption("Macro", row >= 0 ? macroList_.item(row)->text() : QString());
    surface_->Present(false);
    SelectMacro(row);
    ReloadFromSelection();
    surface_->SetEnabled("BUTTON_New", library_.Count() < kMaxMacros);
}

int TFormSetup::SelectedMacro() const
{
    const QList<QListWidgetItem*> selected = macroList_.selectedItems();
    return selected.isEmpty() ? -1 : macroList_.row(selected.front());
}

void TFormSetup::SelectMacro(int row)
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

void TFormSetup::RemoveMacroRow(int row)
{
    const QSignalBlocker quiet(macroList_);  // the list must not choose a neighbour by itself
    delete macroList_.takeItem(row);
}

void TFormSetup::MacroSelectionChanged()
{
    // Whatever chose another macro, the working slot becomes that one, so that
    // OK and the end of a recording store each macro's own events in it.
    if (SelectedMacro() != shownMacro_)
        ReloadFromSelection();
}

void TFormSetup::FillFromWorkingSlot()
{
    eventList_.setUpdatesEnabled(false);
    eventList_.clear();
    const AssignmentTemplate& t = working_.Template;
    for (int k = 0; k < EventCountOf(t); ++k) {
        const KeyCode code = t.EventCodes[static_cast<std::size_t>(k)];
        QString name = KeyNameText(code);
        if (name.isEmpty()) {
            const MouseButtonCode* button = MouseButtonOfCode(code);
            if (button == nullptr)
                continue;  // a code without a name has no row
            name = QString::fromLatin1(button->Name);
        }
        eventList_.addItem(MakeRow(name, code, IsPress(t, k)));
    }
    eventList_.setUpdatesEnabled(true);
    eventList_.scrollToBottom();
    repeatField_.setText(QString::number(working_.Head.RepeatCount == 0 ? 1 : working_.Head.RepeatCount));
    surface_->SetChecked("BUTTON_Delay_ON_OFF", working_.Head.DelayFlag != 0);
    const char* modes[] = {"repeat1", "repeat2", "repeat3"};
    for (std::size_t i = 0; i < 3; ++i)
        surface_->SetChecked(modes[i], working_.Head.RepeatMode[i] != 0);
    surface_->Present(false);
}

void TFormSetup::ReloadFromSelection()
{
    const int row = SelectedMacro();
    const auto repeatMode = working_.Head.RepeatMode;
    working_ = row >= 0 ? library_.MacroAt(row) : NewMacroSlot();
    shownMacro_ = row;
    // The button's own repeat mode stays, also across a moment without a
    // chosen macro, so that the macro finally given to it has it. A slot
    // without one (the manager opened on its own) takes the macro's.
    if (std::count(repeatMode.begin(), repeatMode.end(), 1) == 1)
        working_.Head.RepeatMode = repeatMode;
    FillFromWorkingSlot();
    surface_->SetEnabled("BUTTON_Delete", row >= 0);
    repeatField_.setEnabled(row >= 0);
    surface_->SetEnabled("BUTTON_Delay_ON_OFF", row >= 0);
}

void TFormSetup::ManagerCallback(TSkinButton& control)
{
    const std::string_view name = control.Name;
    if (name == "BUTTON_New") {
        NewMacro();
    } else if (name == "BUTTON_Delete") {
        DeleteSelectedMacro();
    } else if (name == "BUTTON_Start_Record") {
        if (!recording_ && (macroList_.count() == 0 || SelectedMacro() < 0 || nameEditor_.isVisible())) {
            surface_->SetChecked(name, false);
            if (env_.MessageBox)
                env_.MessageBox(QStringLiteral("skin_message_hint.ini"), Caption(105), {}, {});
            return;
        }
        insertPosition_ = -1;
        if (recording_)
            StopRecording();
        else
            StartRecording(-1);
    } else if (name == "BUTTON_Delay_ON_OFF") {
        working_.Head.DelayFlag = control.Checked ? 1 : 0;
    }
}

void TFormSetup::NewMacro()
{
    const int index = library_.AddMacro(NewMacroSlot());
    if (index < 0)
        return;
    {
        const QSignalBlocker quiet(macroList_);
        macroList_.addItem(QString());
    }
    working_ = NewMacroSlot();
    SelectMacro(index);
    ReloadFromSelection();
    EnableManager(false);
    const QRect row = macroList_.visualItemRect(macroList_.item(index));
    nameEditor_.setGeometry(row.translated(macroList_.geometry().topLeft() + macroList_.viewport()->pos()));
    nameEditor_.clear();
    controlsLeftOutTold_.clear();
    nameEditor_.show();
    nameEditor_.raise();
    nameEditor_.setFocus();
}

void TFormSetup::FinishNaming(bool accept)
{
    const int index = SelectedMacro();
    const std::u16string name = nameEditor_.text().toStdU16String();
    if (accept && !name.empty()) {
        const int existing = library_.FindMacroByName(name);
        if (existing < 0) {
            library_.RenameMacro(index, name, working_);
            macroList_.item(index)->setText(QString::fromStdU16String(working_.Head.MacroName.text()));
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
    EnableManager(true);
    if (typing) {
        imageMain_->setFocus(Qt::OtherFocusReason);
        surface_->SetKeyFocus("BUTTON_New");
    }
}

void TFormSetup::DeleteSelectedMacro()
{
    if (!env_.MessageBox || env_.MessageBox(QStringLiteral("skin_message.ini"), Caption(106), {}, {}) != 1)
        return;
    const int index = SelectedMacro();
    if (index < 0)
        return;
    const int select = library_.DeleteMacro(index, index);
    RemoveMacroRow(index);
    SelectMacro(select);
    ReloadFromSelection();
    surface_->SetEnabled("BUTTON_New", library_.Count() < kMaxMacros);
}

void TFormSetup::EnableManager(bool enable)
{
    macroList_.setEnabled(enable);
    eventList_.setEnabled(enable);
    const bool selected = SelectedMacro() >= 0;
    surface_->SetEnabled("BUTTON_Delete", enable && selected);
    surface_->SetEnabled("BUTTON_New", enable && library_.Count() < kMaxMacros);
    repeatField_.setEnabled(enable);
    surface_->SetEnabled("BUTTON_Delay_ON_OFF", enable);
    surface_->SetEnabled("OK", enable);
    surface_->SetEnabled("BUTTON_OK", enable);
}

void TFormSetup::SetRecordLook()
{
    surface_->SetLabel("BUTTON_Start_Record", Caption(recording_ ? 70 : 69), 0, 10,
                       recording_ ? kRecordingColour : kWhite, false, false, {});
    surface_->SetChecked("BUTTON_Start_Record", recording_);
    surface_->Present(false);
}

void TFormSetup::StartRecording(int insertPosition)
{
    // 1. The record control says so.
    recording_ = true;
    escapeStops_ = KeyboardMode(*this);
    pressedInRecording_.clear();
    insertPosition_ = insertPosition;
    SetRecordLook();
    // 2. A fresh recording replaces the macro's events.
    if (insertPosition < 0) {
        working_.Template = TemplateOf(kTemplateMacro);
        FillFromWorkingSlot();
    }
    // 3. Only the event list stays usable.
    EnableManager(false);
    eventList_.setEnabled(true);
    // 4. Keys from now on.
    SetKeyboardHook(true, true);
}

void TFormSetup::StopRecording()
{
    recording_ = false;
    insertPosition_ = -1;
    SetRecordLook();
    SetKeyboardHook(false, true);
    EnableManager(true);
    if (eventList_.count() > 0)
        CommitManager();
    ReloadFromSelection();
}

void TFormSetup::RecordKey(const QString& name, int code, bool press)
{
    const bool append = insertPosition_ < 0 || insertPosition_ >= eventList_.count();
    QListWidgetItem* row = MakeRow(name, code, press);
    InsertRow(eventList_, append ? -1 : insertPosition_, row);
    if (insertPosition_ < 0) {
        eventList_.scrollToBottom();
    } else {
        eventList_.setCurrentItem(row);
        ++insertPosition_;
        eventList_.scrollToItem(row, QAbstractItemView::PositionAtCenter);
    }
    const int limit = working_.Head.DelayFlag != 0 ? kMaxRows - 1 : kMaxRows;
    if (eventList_.count() >= limit)
        StopRecording();
}

bool TFormSetup::CommitManager()
{
    const int index = SelectedMacro();
    // The working slot holds the macro it was loaded from; stored under
    // another row it would replace that macro.
    if (eventList_.count() > kMaxRows || index < 0 || index != shownMacro_)
        return false;
    ClearEvents(working_.Template);
    for (int i = 0; i < eventList_.count(); ++i) {
        const int value = eventList_.item(i)->data(Qt::UserRole).toInt();
        AppendEvent(working_.Template, static_cast<std::uint8_t>(value & 0xFF), (value & kPressBit) != 0);
    }
    return library_.StoreMacro(index, working_);
}

void TFormSetup::SaveLibrary()
{
    // Told as OK ends: what was edited lives on only in memory, until the
    // manager opens again.
    if (library_.Save(env_.ProfileFolder) || !env_.MessageBox)
        return;
    env_.MessageBox(QStringLiteral("skin_message_hint.ini"),
                    OwnText(library_.KeepsUnreadFile() ? kLibraryUnread : kLibraryNotSaved), {}, {});
}

void TFormSetup::OpenEditMenu(const QPoint& position)
{
    if (recording_ || eventList_.currentRow() < 0 || eventList_.selectedItems().isEmpty())
        return;
    const bool room = eventList_.count() < kMenuLimitRows;
    for (const char* item : {"StartRecordBefore", "StartRecordAfter", "InsertMouseEvent"})
        EditMenuItem(item)->setVisible(room);
    editMenu_.popup(eventList_.viewport()->mapToGlobal(position));
}

void TFormSetup::EditMenuChosen(const QString& item)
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
                eventList_.insertItem(row, MakeRow(name, b.Code, true));
            if (action == "Up" || action == "Click")
                eventList_.insertItem(action == "Click" ? row + 1 : row, MakeRow(name, b.Code, false));
            return;
        }
    }
}

} // namespace halcyrix
