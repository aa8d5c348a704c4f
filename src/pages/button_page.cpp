/*
 * Runs the button assignment page: thirteen labelled button controls over a mouse picture, a popup
 * menu of functions built once from static tables, and the setup dialogs some functions need.
 * Pressing a button control stores it in menuButton_ and opens the menu, but only if some other
 * button holds the click function. A chosen item arrives queued, is checked against that click
 * rule again, and is then copied straight into the slot or passed through a dialog whose result is
 * kept only when it returns 1. Menu items are found by their table name as object name, so
 * captions are set per language after the menu exists. Labels and accessible names are rebuilt
 * from the active profile.
 */
#include "pages/button_page.h"

#include "macros/slot_display_text.h"
#include "pages/accessible_names.h"
#include "pages/common_controls.h"
#include "pages/dpi_page.h"
#include "pages/page_frame.h"
#include "pages/user_dialogs.h"
#include "profiles/assignment_templates.h"
#include "skin/skin.h"
#include "state/app_state.h"
#include "texts/interface_language.h"

#include <QAction>

namespace halcyrix {

namespace {

// Index j is control Btn(j+1) and profile slot Buttons[j]; the vector has thirteen entries,
// indexed below kButtonCount.
const std::vector<std::string_view> kButtonNames{"Btn1", "Btn2", "Btn3",  "Btn4",  "Btn5",  "Btn6", "Btn7",
                                                 "Btn8", "Btn9", "Btn10", "Btn11", "Btn12", "Btn13"};

// The menu's tree, top to bottom; a submenu lists its items after its caption.
struct Submenu {
    std::string_view Name;
    int Caption;
    std::vector<std::string_view> Items;
    bool Visible = true;
};
const std::vector<std::string_view> kTopItemsBefore{
    "MacroManagement", "MouseBtnLeft", "MouseBtnRight", "MouseBtnMid", "MouseBtn5F",
    "MouseBtn4B",      "MouseBtnLDBClick", "HotKey",    "KeyboardRepeat", "MouseBtnRepeat"};
// Each Caption is a language index. Visible false hides the submenu's action, leaving its items
// unreachable.
const std::vector<Submenu> kSubmenus{
    {"Editor", 11, {"Copy", "Cut", "New", "Open", "Paste", "Print", "Repeat", "Save", "SelectAll", "Cancel",
                    "KeyCtrl", "KeyAlt", "KeyShift", "WindowGUI"}},
    {"MultiMedia", 8, {"MediaCenter", "PreviousTrack", "NextTrack", "PlayPause", "Stop", "Mute", "VolInc", "VolDec"}},
    {"Window", 12, {"MyComputer", "WindowMail", "ACHome", "WindowWebSearch", "CloseWindow", "Search", "Max", "Min",
                    "WindowFiles", "Desktop", "Execute"}},
    {"Macro", 7, {"MacroSelect"}, false},  // never offered
};
const std::vector<std::string_view> kTopItemsAfter{"DpiCycle", "DpiInc", "DpiDec", "FireKey", "KeyDisable"};

constexpr int kCaptionMacroManagement = 54, kCaptionMacroSelect = 55, kCaptionClickNeeded = 99, kCaptionMacroEdit = 116;
constexpr int kCpiCycleButton = 6;  // "CPI cycle" is offered for Btn7 only
// Pixels trimmed from the right of each button's bounds to give its label's text area.
constexpr int kLabelRightInset = 22;

// The items that open a dialog: its kind and skin.
struct DialogItem {
    std::string_view Item;
    int Kind;
    const char* Skin;
};
// Kind is passed to RunSetupDialog. An item not listed here is assigned without a dialog.
constexpr DialogItem kDialogItems[] = {
    {"HotKey", 0, "skin_combo.ini"},
    {"MouseBtnRepeat", 1, "skin_fire_button.ini"},
    {"KeyboardRepeat", 2, "skin_keyboard.ini"},
    {"MacroManagement", 3, "skin_macro_manager.ini"},
};
// The "Macro Edit" control opens the same dialog as the MacroManagement item.
constexpr DialogItem kMacroEdit{"MacroManagement", 3, "skin_macro_manager.ini"};

// A linear search by menu item. It gives -1 for names with no template, such as submenu names.
int TemplateNumberOf(std::string_view item)
{
    const auto& templates = AssignmentTemplates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (templates[i].MenuItem == item)
            return static_cast<int>(i);
    }
    return -1;
}

const DialogItem* DialogOf(std::string_view item)
{
    for (const DialogItem& d : kDialogItems) {
        if (d.Item == item)
            return &d;
    }
    return nullptr;
}

// Two items have fixed captions; any other uses its template's FunctionId as the caption index, or
// -1 when it has no template.
int CaptionOfItem(std::string_view item)
{
    if (item == "MacroManagement")
        return kCaptionMacroManagement;
    if (item == "MacroSelect")
        return kCaptionMacroSelect;
    const int number = TemplateNumberOf(item);
    return number < 0 ? -1 : TemplateOf(number).FunctionId;
}

QString NameText(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

ButtonAssignmentPage::ButtonAssignmentPage(PageFrame& pages, QString skinFolder)
    : pages_(pages), skinFolder_(std::move(skinFolder))
{
    // The menu is built once here; its texts are filled in later by ApplyOwnCaptions.
    BuildMenu();
}

void ButtonAssignmentPage::BuildMenu()
{
    const auto addItem = [this](QMenu& menu, std::string_view item) {
        QAction* action = menu.addAction(NameText(item));
        action->setObjectName(NameText(item));
        // MacroSelect and items without a template get -1, so triggering them does nothing.
        const int number = item == "MacroSelect" ? -1 : TemplateNumberOf(item);
        // Queued: a screen reader's press of the item is answered before
        // the key dialog it opens runs.
        QObject::connect(
            action, &QAction::triggered, &menu_,
            [this, number] {
                if (number >= 0)
                    ButtonFunctionChosen(number);
            },
            Qt::QueuedConnection);
    };
    for (const std::string_view item : kTopItemsBefore)
        addItem(menu_, item);
    for (const Submenu& s : kSubmenus) {
        QMenu* sub = menu_.addMenu(NameText(s.Name));  // owned by menu_
        sub->setObjectName(NameText(s.Name));
        // The submenu's action carries the same name so MenuItem finds it, and setting its text
        // retitles the submenu.
        sub->menuAction()->setObjectName(NameText(s.Name));
        sub->menuAction()->setVisible(s.Visible);
        for (const std::string_view item : s.Items)
            addItem(*sub, item);
    }
    for (const std::string_view item : kTopItemsAfter)
        addItem(menu_, item);
}

QAction* ButtonAssignmentPage::MenuItem(std::string_view name) const
{
    // findChild searches recursively, so items inside submenus are found too. Every name passed
    // here is one BuildMenu added.
    return menu_.findChild<QAction*>(NameText(name));
}

void ButtonAssignmentPage::ApplyOwnCaptions()
{
    const InterfaceLanguage& l = pages_.Language();
    for (const Submenu& s : kSubmenus)
        MenuItem(s.Name)->setText(l.Text(s.Caption));
    const auto setItems = [&](const std::vector<std::string_view>& items) {
        for (const std::string_view item : items)
            MenuItem(item)->setText(l.Text(CaptionOfItem(item)));
    };
    setItems(kTopItemsBefore);
    setItems(kTopItemsAfter);
    for (const Submenu& s : kSubmenus)
        setItems(s.Items);
}

void ButtonAssignmentPage::ApplyCaptions(TSkin& button)
{
    // All labels are rebuilt in the current language before the surface is repainted.
    RefreshButtonLabels(-1);
    ApplyCommonCaptions(button, pages_.Language());
    button.SetCaption("Macro Edit", pages_.Language().Text(kCaptionMacroEdit));
    button.PaintAll();
}

void ButtonAssignmentPage::Build(TSkin& button)
{
    int group = 0;
    SetupCommonControls(button, group);
    // Button controls missing from the skin get no label or image area. Each label's text area is
    // the button's bounds less kLabelRightInset, and its image area is BtnExt(j+1).
    for (int j = 0; j < kButtonCount; ++j) {
        const std::string_view name = kButtonNames[static_cast<std::size_t>(j)];
        const TSkinButton* c = button.FindControl(name);
        if (c == nullptr)
            continue;
        SkinRect text = c->MainZone.Bounds;
        text.Right -= kLabelRightInset;
        button.SetLabel(name, {}, -1, 8, kWhite, false, false, text);
        button.SetImageArea(name, "BtnExt" + std::to_string(j + 1));
    }
    // The full picture is hidden; instead each button shows MouseImage0.jpg normally and its own
    // image in the other two states, so Btn3 shows MouseImage3.jpg.
    if (TSkinButton* picture = button.FindControl("MouseImage")) {
        picture->Visible = false;
        const SkinRect rect = picture->MainZone.Bounds;
        const QString folder = skinFolder_ + QStringLiteral("MouseImage/");
        for (int j = 0; j < kButtonCount; ++j) {
            const QString highlighted = QStringLiteral("MouseImage%1.jpg").arg(j + 1);
            button.SetStateImages(kButtonNames[static_cast<std::size_t>(j)], folder,
                                  QStringLiteral("MouseImage0.jpg"), highlighted, highlighted, rect, {});
        }
    }
    button.SetLabel("Macro Edit", {}, 0, 8, kWhite, false, false, {});
    button.MakeSwatch("BreathLightColor");
}

void ButtonAssignmentPage::Control(TSkin& surface, TSkinButton& control)
{
    if (const int j = IndexOfName(control.Name, kButtonNames); j >= 0) {
        if (OtherButtonHasClick(j)) {
            // These items are hidden again on every press, and DpiCycle is shown only for index 6,
            // that is Btn7.
            MenuItem("DpiInc")->setVisible(false);
            MenuItem("DpiDec")->setVisible(false);
            MenuItem("FireKey")->setVisible(false);
            MenuItem("DpiCycle")->setVisible(j == kCpiCycleButton);
            // Kept for ButtonFunctionChosen, because the choice arrives later through a queued
            // signal.
            menuButton_ = j;
            // The highlights go once the menu has closed, not while it shows.
            pages_.PopupAtControl(menu_, surface, control, [this] { pages_.MouseLeave(); });
        } else {
            // Without another click button the menu does not open, and the user is warned instead.
            WarnClickNeeded();
            pages_.MouseLeave();
        }
    } else if (control.Name == "Macro Edit") {
        // The macro manager on its own: whatever it returns, no button changes.
        ButtonSlot slot{};
        // The result of the dialog is ignored, and the slot is a local copy.
        slot.Template = TemplateOf(kTemplateMacro);
        pages_.Dialogs().RunSetupDialog(kMacroEdit.Kind, QString::fromLatin1(kMacroEdit.Skin), slot);
        pages_.MouseLeave();
    } else if (control.Name == "BreathLightColor") {
        // EditColour receives -1 for the breathing-light colour.
        EditColour(pages_, -1);
    }
}

// Compares every slot except the given one against kClickFunctionId.
bool ButtonAssignmentPage::OtherButtonHasClick(int button) const
{
    const ProfileRecord& p = pages_.State().Profiles.Active();
    for (int j = 0; j < kButtonCount; ++j) {
        if (j != button && p.Buttons[static_cast<std::size_t>(j)].Template.FunctionId == kClickFunctionId)
            return true;
    }
    return false;
}

void ButtonAssignmentPage::WarnClickNeeded()
{
    pages_.Dialogs().ShowMessage(QStringLiteral("skin_message_hint.ini"), pages_.Language().Text(kCaptionClickNeeded),
                                 {}, {});
}

void ButtonAssignmentPage::ButtonFunctionChosen(int templateNumber)
{
    // Rejects numbers outside the template table; -1 never reaches here, since the menu's lambda
    // filters it out.
    if (templateNumber < 0 || templateNumber >= kTemplateCount)
        return;
    const int j = menuButton_;
    // Choosing click is always allowed. Any other function is allowed only while another button
    // still holds click, so the last click cannot be replaced.
    if (TemplateOf(templateNumber).FunctionId != kClickFunctionId && !OtherButtonHasClick(j)) {
        WarnClickNeeded();
        return;
    }
    // Only the changed button's label is rebuilt, and only when the assignment was kept.
    if (OpenAssignment(templateNumber, j))
        RefreshButtonLabels(j);
}

bool ButtonAssignmentPage::OpenAssignment(int number, int button)
{
    const AssignmentTemplate& chosen = TemplateOf(number);
    ButtonSlot& slot = pages_.State().Profiles.Active().Buttons[static_cast<std::size_t>(button)];
    // The dialog is found through the template's menu item name, not through the template number.
    const DialogItem* dialog = DialogOf(AssignmentTemplates()[static_cast<std::size_t>(number)].MenuItem);
    if (dialog == nullptr) {
        slot.Template = chosen;  // the head stays as it is
        return true;
    }
    // The dialog opens on what the button holds when it already has this
    // function, else on the empty function; the head is kept either way.
    ButtonSlot working = slot;
    // Replaced only when the function differs, so reopening a function edits its existing
    // settings.
    if (working.Template.FunctionId != chosen.FunctionId)
        working.Template = chosen;
    // The slot changes only when the dialog returns 1; any other result leaves it untouched.
    if (pages_.Dialogs().RunSetupDialog(dialog->Kind, QString::fromLatin1(dialog->Skin), working) != 1)
        return false;
    slot = working;
    return true;
}

void ButtonAssignmentPage::RefreshButtonLabels(int button)
{
    TSkin* surface = pages_.BuiltPage(PageFrame::ButtonPage);
    if (surface == nullptr)
        return;
    const InterfaceLanguage& l = pages_.Language();
    const auto caption = [&l](int index) { return l.Text(index); };
    const ProfileRecord& p = pages_.State().Profiles.Active();
    // A negative button means all of them, and any other value just that one. A value at or above
    // kButtonCount makes the loop run zero times.
    const int first = button < 0 ? 0 : button, last = button < 0 ? kButtonCount - 1 : button;
    for (int j = first; j <= last && j < kButtonCount; ++j) {
        const ButtonSlot& slot = p.Buttons[static_cast<std::size_t>(j)];
        QString text;
        // Keys, combos, macros and clicks are described by SlotDisplayText; any other function is
        // shown by its caption.
        switch (FunctionClassOf(slot.Template)) {
        case kClassComboKey: text = SlotDisplayText(SlotTextMode::ComboKey, slot, caption); break;
        case kClassKeyboardKey: text = SlotDisplayText(SlotTextMode::KeyboardKey, slot, caption); break;
        case kClassMacro: text = SlotDisplayText(SlotTextMode::Macro, slot, caption); break;
        case kClassMouseClick: text = SlotDisplayText(SlotTextMode::MouseClick, slot, caption); break;
        default: text = l.Text(slot.Template.FunctionId); break;
        }
        surface->SetCaption(kButtonNames[static_cast<std::size_t>(j)], text);
        // The spoken name adds the button number, j + 1, before the shown text.
        surface->SetAccessibleName(kButtonNames[static_cast<std::size_t>(j)], SlotName(l, j + 1, text));
    }
    surface->Present(false);
}

} // namespace halcyrix
