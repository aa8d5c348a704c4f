#pragma once

#include "pages/page.h"

#include <QMenu>
#include <QString>

#include <string_view>

namespace halcyrix {

class PageFrame;
class TSkin;
struct TSkinButton;

// The button page: the thirteen buttons over a picture of the mouse, their
// labels, and the menu of functions that gives a button its function. At
// least one button keeps the left click.
class ButtonAssignmentPage final : public Page {
public:
    ButtonAssignmentPage(PageFrame& pages, QString skinFolder);

    const char* SkinFile() const override { return "skin_button_control.ini"; }
    void Build(TSkin& button) override;
    // The menu's items.
    void ApplyOwnCaptions() override;
    // The button labels, then the page's captions.
    void ApplyCaptions(TSkin& button) override;
    void Refresh() override { RefreshButtonLabels(-1); }
    void Control(TSkin& surface, TSkinButton& control) override;

    // The label of button 0..12, or of all thirteen for -1, from the shown profile.
    void RefreshButtonLabels(int button);
    // Whether a button other than `button` holds the left click.
    bool OtherButtonHasClick(int button) const;
    // A function chosen in the menu (its template number) for the menu's button.
    void ButtonFunctionChosen(int templateNumber);

    // The function menu and its items by name, for the caption texts and tests.
    QMenu& Menu() { return menu_; }
    QAction* MenuItem(std::string_view name) const;
    int MenuButton() const { return menuButton_; }

private:
    void BuildMenu();
    void WarnClickNeeded();
    // Gives button `button` the function of template `number`, through its
    // dialog where it has one; true when the slot changed.
    bool OpenAssignment(int number, int button);

    PageFrame& pages_;
    QString skinFolder_;
    QMenu menu_;
    int menuButton_ = 0;  // the button the menu was opened for
};

} // namespace halcyrix
