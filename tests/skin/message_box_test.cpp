#include "skin/message_box.h"

#include "skin/skin_image_view.h"
#include "skin/skin.h"
#include "support/skin_fixture.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

constexpr char kButtons[] =
    "1=Caption Title,10,10,180,20\n"
    "2=Caption Message,10,35,180,40\n"
    "3=Caption Message1,10,78,180,12\n"
    "4=BUTTON_OK,10,95,40,15\n"
    "5=BUTTON_CANCEL,60,95,40,15\n"
    "6=BUTTON_OK1,110,95,40,15\n"
    "7=BUTTON_EXIT,160,95,20,15\n";

class MessageBoxTest : public testing::Test {
protected:
    MessageBoxTest() : skin(kButtons)
    {
        main.setGeometry(300, 200, 600, 400);
    }

    // Shows the box and, once it is up, clicks at (x, y) of its surface.
    int ShowAndClick(int x, int y, const QString& title = "Title")
    {
        QTimer::singleShot(0, [&, x, y] {
            TSkin* surface = form.Surface();
            seenTitle = surface->FindControl("Caption Title")->Caption;
            seenPosition = form.pos();
            surface->ProcessMouse(x, y, true, false);
            surface->ProcessMouse(x, y, true, true);
            surface->ProcessMouse(x, y, true, false);
            // Closing the window by other means than a button is Cancel.
            QTimer::singleShot(20, &form, [&] {
                if (form.isVisible())
                    form.reject();
            });
        });
        return ShowMessageBox(form, "skin.ini", "Message", title, "Note", &main,
                              {"Warning!", "OK", "Cancel"}, skin.Folder());
    }

    SkinFixture skin;
    QWidget main;
    TFormHint form;
    QString seenTitle;
    QPoint seenPosition;
};

TEST_F(MessageBoxTest, EachButtonGivesItsResult)
{
    EXPECT_EQ(ShowAndClick(20, 100), 1);   // BUTTON_OK
    EXPECT_EQ(ShowAndClick(70, 100), 2);   // BUTTON_CANCEL
    EXPECT_EQ(ShowAndClick(120, 100), 1);  // BUTTON_OK1
    EXPECT_EQ(ShowAndClick(170, 100), 2);  // BUTTON_EXIT
    EXPECT_EQ(form.Surface(), nullptr) << "the surface lives only while a message is shown";
}

TEST_F(MessageBoxTest, IsCentredOverTheMainWindow)
{
    ShowAndClick(20, 100);
    const QRect frame = main.frameGeometry();
    EXPECT_EQ(seenPosition, QPoint(frame.left() + (frame.width() - 200) / 2, frame.top() + (frame.height() - 120) / 2));
}

TEST_F(MessageBoxTest, EmptyTitleShowsTheWarningCaption)
{
    ShowAndClick(20, 100, QString());
    EXPECT_EQ(seenTitle, "Warning!");
}

TEST_F(MessageBoxTest, LabelsAreStaticAndNeverFire)
{
    EXPECT_EQ(ShowAndClick(50, 50), 2) << "a click on the message does nothing; closing gives Cancel";
}

} // namespace
} // namespace halcyrix::test
