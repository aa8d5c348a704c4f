// Qt's own dialogs (the file and colour dialogs) speak the interface
// language and change with it; the file dialog opens showing its columns.

#include "support/event_loop.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

namespace halcyrix::test {
namespace {

class QtDialogLanguageTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        Start();
        Plug();
    }
    void TearDown() override { app->Shell.ChangeLanguage(0); }

    // Opens the program's profile dialog and runs `look` on it before it is cancelled.
    void WithOpenDialog(const std::function<void(QFileDialog&)>& look)
    {
        bool looked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                look(*dialog);
                looked = true;
                dialog->reject();
            }
        });
        app->Dialogs.OpenProfileFile(QString::fromStdString(dir.path().string()));
        ASSERT_TRUE(looked) << "no file dialog of Qt's own";
    }
    static QString LookInText(QFileDialog& dialog)
    {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        return label != nullptr ? label->text() : QStringLiteral("<no label>");
    }
};

TEST_F(QtDialogLanguageTest, TheFileDialogFollowsTheInterfaceLanguage)
{
    const struct {
        int language;
        const char* lookIn;
        const char* cancel;
    } rows[] = {{1, "查找范围：", "取消"}, {2, "尋找於：", "取消"}, {0, "Look in:", "Cancel"}};
    for (const auto& row : rows) {
        app->Shell.ChangeLanguage(row.language);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(row.cancel))
            << row.language;
        WithOpenDialog([&](QFileDialog& dialog) { EXPECT_EQ(LookInText(dialog), QString::fromUtf8(row.lookIn)); });
    }
    app->Shell.ChangeLanguage(2);
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("基本顏色(&B)"));
    app->Shell.ChangeLanguage(1);
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("基本颜色(&B)"));
}

TEST_F(QtDialogLanguageTest, AnOpenDialogChangesWithTheLanguage)
{
    QFileDialog dialog(&app->Window);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    EXPECT_EQ(LookInText(dialog), "Look in:");
    app->Shell.ChangeLanguage(1);
    QApplication::processEvents();
    EXPECT_EQ(LookInText(dialog), QStringLiteral("查找范围："));
}

TEST_F(QtDialogLanguageTest, TheFileDialogShowsItsColumns)
{
    WithOpenDialog([](QFileDialog& dialog) {
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background.
        ASSERT_TRUE(PumpUntil([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000));
        QHeaderView* header = view->header();
        ASSERT_GE(header->count(), 4);
        // The last column, the date, is seen whole: its text fits between
        // where the column begins and the view's edge.
        const QString date = view->model()->index(0, 3, view->rootIndex()).data().toString();
        ASSERT_FALSE(date.isEmpty());
        const int needed = header->sectionViewportPosition(3) + view->fontMetrics().horizontalAdvance(date) + 12;
        EXPECT_LE(needed, view->viewport()->width()) << date.toStdString();
    });
}

} // namespace
} // namespace halcyrix::test
