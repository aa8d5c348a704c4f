// The desktop's dialog for a profile's program: what it lists, where it
// starts, and what it hands back.

#include "pages/user_dialogs.h"
#include "support/device_fixture.h"
#include "support/temp_dir.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace halcyrix::test {
namespace {

TEST(ProgramDialog, ListsFoldersExecutablesAndWindowsProgramsOnly)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Games");
    WriteText(dir / "racer", "#!/bin/sh\n");
    std::filesystem::permissions(dir / "racer", std::filesystem::perms::owner_all);
    WriteText(dir / "Game.EXE", "MZ");  // Wine runs it without an execute bit
    WriteText(dir / "notes.txt", "");
    WriteText(dir / "game.exe.txt", "");
    const QString folder = QString::fromStdString(dir.path().string());

    QStringList listed;
    QString title, startFolder;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        QAbstractProxyModel* shown = dialog->proxyModel();
        ASSERT_NE(shown, nullptr);
        auto* files = qobject_cast<QFileSystemModel*>(shown->sourceModel());
        ASSERT_NE(files, nullptr);
        // The folder is read in the background: wait until all five are in.
        PumpUntil([&] { return files->rowCount(files->index(folder)) == 5; });
        const QModelIndex root = shown->mapFromSource(files->index(folder));
        for (int row = 0; row < shown->rowCount(root); ++row)
            listed << shown->index(row, 0, root).data().toString();
        // Typed into the file name field, as a user does.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("racer"));
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    QTimer guard;  // a dialog still open fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activeModalWidget())
            open->close();
    });
    guard.start(10000);

    DesktopDialogs dialogs(nullptr, {}, {});
    const QString chosen = dialogs.ChooseProgram(folder, QStringLiteral("Choose the program of this profile"));
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Game.EXE", "Games", "racer"}));
    EXPECT_EQ(title, "Choose the program of this profile");
    EXPECT_EQ(startFolder, folder);
    EXPECT_EQ(chosen, QString::fromStdString((dir / "racer").string()));
}

} // namespace
} // namespace halcyrix::test
