#include "pages/user_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QSortFilterProxyModel>

namespace halcyrix {

namespace {

const QString kProfileFilter = QStringLiteral("Gaming Mouse Profile (*.pro)");

// Folders, files the user may run, and Windows programs, which Wine runs
// without an execute bit of their own.
class ProgramFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable()
            || info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
    }
};

// Qt's own file dialog opens at a size that hides every column but the
// name: wide enough for name, size, type and date, within the screen.
void SizeToShowColumns(QFileDialog& dialog, QWidget* parent)
{
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    QSize wanted = dialog.sizeHint().expandedTo(QSize(820, 500));
    if (screen != nullptr)
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(wanted);
}

} // namespace

std::optional<QColor> DesktopDialogs::ChooseColour(const QColor& initial)
{
    const QColor colour = QColorDialog::getColor(initial, parent_);
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

QString DesktopDialogs::OpenProfileFile(const QString& folder)
{
    QFileDialog dialog(parent_, {}, folder, kProfileFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("pro"));
    SizeToShowColumns(dialog, parent_);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                  : QString();
}

QString DesktopDialogs::SaveProfileFile(const QString& folder)
{
    QFileDialog dialog(parent_, {}, folder, kProfileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pro"));
    SizeToShowColumns(dialog, parent_);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                  : QString();
}

QString DesktopDialogs::ChooseProgram(const QString& folder, const QString& title)
{
    QFileDialog dialog(parent_, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: a desktop's dialog filters by file name only, and
    // neither an executable nor a Windows program has a name to tell it by.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ProgramFilter(&dialog));  // the dialog owns it
    SizeToShowColumns(dialog, parent_);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                  : QString();
}

int DesktopDialogs::ShowMessage(const QString& skinFile, const QString& message, const QString& title,
                                const QString& note)
{
    return messageBox_ ? messageBox_(skinFile, message, title, note) : 2;
}

int DesktopDialogs::RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot)
{
    return setupDialog_ ? setupDialog_(kind, skinFile, slot) : 2;
}

} // namespace halcyrix
