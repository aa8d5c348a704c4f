#pragma once

#include "profiles/button_slot.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace halcyrix {

// The dialogs the pages open, behind an interface so that tests can answer
// them: the desktop's colour and file dialogs, the skinned message box and
// the assignment dialogs.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The colour chosen, or nullopt when the dialog was cancelled.
    virtual std::optional<QColor> ChooseColour(const QColor& initial) = 0;
    // A profile file to load or to save to ("Gaming Mouse Profile (*.pro)",
    // starting in `folder`); empty when cancelled.
    virtual QString OpenProfileFile(const QString& folder) = 0;
    virtual QString SaveProfileFile(const QString& folder) = 0;
    // A program to link to a profile, chosen among the folders, executable
    // files and Windows programs (.exe) from `folder`, with `title` over the
    // dialog; empty when cancelled.
    virtual QString ChooseProgram(const QString& folder, const QString& title) = 0;
    // The skinned message box of `skinFile`: 1 for OK, 2 for Cancel.
    virtual int ShowMessage(const QString& skinFile, const QString& message, const QString& title,
                            const QString& note) = 0;
    // The dialog of `kind` (0 combination key, 1 mouse click, 2 keyboard key,
    // 3 macro manager) on a working copy of a slot: 1 when it was closed with
    // OK and `slot` holds the result, 2 otherwise.
    virtual int RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot) = 0;
};

// The dialogs of the desktop, modal over `parent`; the message box is the
// skinned one the program builds.
class DesktopDialogs final : public UserDialogs {
public:
    using MessageBox = std::function<int(const QString& skinFile, const QString& message, const QString& title,
                                         const QString& note)>;
    using SetupDialog = std::function<int(int kind, const QString& skinFile, ButtonSlot& slot)>;

    DesktopDialogs(QWidget* parent, MessageBox messageBox, SetupDialog setupDialog)
        : parent_(parent), messageBox_(std::move(messageBox)), setupDialog_(std::move(setupDialog))
    {
    }
    std::optional<QColor> ChooseColour(const QColor& initial) override;
    QString OpenProfileFile(const QString& folder) override;
    QString SaveProfileFile(const QString& folder) override;
    QString ChooseProgram(const QString& folder, const QString& title) override;
    int ShowMessage(const QString& skinFile, const QString& message, const QString& title,
                    const QString& note) override;
    int RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot) override;

private:
    QWidget* parent_;
    MessageBox messageBox_;
    SetupDialog setupDialog_;
};

} // namespace halcyrix
