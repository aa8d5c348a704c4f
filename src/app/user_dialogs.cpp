/*
 * Implements the dialogs with Qt's standard modal dialogs over parent_. The colour picker gives
 * nullopt when cancelled. The open and save dialogs are limited to *.pro files and return the
 * first chosen path, or an empty string. ShowMessage and RunSetupDialog pass their arguments to
 * the messageBox_ and setupDialog_ callables when these are set, and return 2 otherwise.
 */
#include "app/user_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace halcyrix {

namespace {

const QString kProfileFilter = QStringLiteral("Gaming Mouse Profile (*.pro)");

} // namespace

std::optional<QColor> DesktopDialogs::ChooseColour(const QColor& initial)
{
    const QColor colour = QColorDialog::getColor(initial, parent_);
    // QColorDialog::getColor returns an invalid colour when the user cancels, which is turned into
    // nullopt.
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

QString DesktopDialogs::OpenProfileFile(const QString& folder)
{
    QFileDialog dialog(parent_, {}, folder, kProfileFilter);
    // Only a file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name without a suffix gets one, so "fast" comes back as "fast.pro".
    dialog.setDefaultSuffix(QStringLiteral("pro"));
    // The emptiness check comes before front(), which must not be called on an empty list.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                  : QString();
}

QString DesktopDialogs::SaveProfileFile(const QString& folder)
{
    QFileDialog dialog(parent_, {}, folder, kProfileFilter);
    // There is no ExistingFile mode here, so a new file name is accepted.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pro"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                  : QString();
}

int DesktopDialogs::ShowMessage(const QString& skinFile, const QString& message, const QString& title,
                                const QString& note)
{
    // Without a callable, nothing is shown and 2 is returned.
    return messageBox_ ? messageBox_(skinFile, message, title, note) : 2;
}

int DesktopDialogs::RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot)
{
    return setupDialog_ ? setupDialog_(kind, skinFile, slot) : 2;
}

} // namespace halcyrix
