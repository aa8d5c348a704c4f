/*
 * Runs the skinned message box through ShowMessageBox, which does not return until the box closes
 * and gives 1 for the OK buttons and 2 for Cancel, Exit or any other close. Each helper first
 * queues a zero-delay timer that fires once the box is up: it records what the box shows, runs the
 * test's whileShown hook, then clicks or types, and a 20 ms fallback rejects a box still open so
 * no test hangs. The fixture builds the skin from kButtons and a main window the box is centred
 * over, and reuses one form for every showing.
 */
#include "skin/message_box.h"

#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/skin.h"
#include "support/skin_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace halcyrix::test {
namespace {

// Lines are number=name,x,y,w,h. The buttons share the row y 95..110, so a click at y 100 and x
// 20, 70, 120 or 170 lands on OK, Cancel, OK1 and Exit, and (50, 50) lands in the message caption.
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
    int ShowAndClick(int x, int y, const QString& title = "Title", const QString& note = "Note")
    {
        // x and y are captured by value because the timer runs after this call has moved on to
        // ShowMessageBox.
        QTimer::singleShot(0, [&, x, y] {
            TSkin* surface = form.Surface();
            // The title is read while the box is up, since the surface no longer exists once it
            // has closed.
            seenTitle = surface->FindControl("Caption Title")->Caption;
            seenPosition = form.pos();
            if (whileShown)
                whileShown();
            // Moving, pressing and releasing at one point make a full click, as a user's mouse
            // would.
            surface->ProcessMouse(x, y, true, false);
            surface->ProcessMouse(x, y, true, true);
            surface->ProcessMouse(x, y, true, false);
            // Closing the window by other means than a button is Cancel.
            QTimer::singleShot(20, &form, [&] {
                if (form.isVisible())
                    form.reject();
            });
        });
        // An empty title shows "Warning!", and "Close" is the name a screen reader is given for
        // the picture-only exit button.
        return ShowMessageBox(form, "skin.ini", "Message", title, note, &main,
                              {"Warning!", "OK", "Cancel", "Close"}, skin.Folder());
    }

    // Shows the box and, once it is up, types `keys` where the focus is.
    int ShowAndType(const std::vector<std::pair<int, Qt::KeyboardModifiers>>& keys)
    {
        QTimer::singleShot(0, [&] {
            // The box must be active for the keys to reach its focus widget; with no focus widget
            // the remaining keys are not sent.
            QApplication::setActiveWindow(&form);
            focusAtStart = form.Surface()->KeyFocus();
            for (const auto& [key, modifiers] : keys) {
                QWidget* focus = QApplication::focusWidget();
                if (focus == nullptr)
                    break;
                QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
            }
            QTimer::singleShot(20, &form, [&] {
                if (form.isVisible()) {
                    // Marks that the keys did not end the box, so the case fails even though
                    // reject still returns 2.
                    stillOpen = true;
                    form.reject();
                }
            });
        });
        return ShowMessageBox(form, "skin.ini", "Message", "Title", "Note", &main, {"Warning!", "OK", "Cancel", "Close"},
                              skin.Folder());
    }

    SkinFixture skin;
    QWidget main;
    std::string focusAtStart;
    bool stillOpen = false;
    // One form serves every showing in a test, so a state left from an earlier showing would be
    // seen by the next.
    TFormHint form;
    QString seenTitle;
    QPoint seenPosition;
    std::function<void()> whileShown;  // what the test looks at while the box is up
};

TEST_F(MessageBoxTest, EachButtonGivesItsResult)
{
    EXPECT_EQ(ShowAndClick(20, 100), 1);   // BUTTON_OK
    EXPECT_EQ(ShowAndClick(70, 100), 2);   // BUTTON_CANCEL
    EXPECT_EQ(ShowAndClick(120, 100), 1);  // BUTTON_OK1
    EXPECT_EQ(ShowAndClick(170, 100), 2);  // BUTTON_EXIT
    // Once the box has closed, its surface is gone.
    EXPECT_EQ(form.Surface(), nullptr) << "the surface lives only while a message is shown";
}

TEST_F(MessageBoxTest, IsCentredOverTheMainWindow)
{
    ShowAndClick(20, 100);
    const QRect frame = main.frameGeometry();
    // The box is 200 by 120; with a frame at x 300 and 600 wide, its left edge is 300 + (600 -
    // 200) / 2 = 500.
    EXPECT_EQ(seenPosition, QPoint(frame.left() + (frame.width() - 200) / 2, frame.top() + (frame.height() - 120) / 2));
}

TEST_F(MessageBoxTest, EmptyTitleShowsTheWarningCaption)
{
    ShowAndClick(20, 100, QString());
    EXPECT_EQ(seenTitle, "Warning!");
}

TEST_F(MessageBoxTest, LabelsAreStaticAndNeverFire)
{
    // (50, 50) lies in the message caption; nothing fires, so the fallback closes the box and the
    // result is Cancel.
    EXPECT_EQ(ShowAndClick(50, 50), 2) << "a click on the message does nothing; closing gives Cancel";
}

struct KeysCase {
    const char* what;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    int result;
};

TEST_F(MessageBoxTest, TheKeyboardStartsOnOkAndWorksTheButtons)
{
    // The buttons in reading order: OK, Cancel, OK1, Exit; OK1 is the one
    // the keyboard starts on.
    const std::vector<KeysCase> cases{
        {"Enter", {{Qt::Key_Return, Qt::NoModifier}}, 1},
        {"Space", {{Qt::Key_Space, Qt::NoModifier}}, 1},
        {"Esc is Cancel", {{Qt::Key_Escape, Qt::NoModifier}}, 2},
        {"Tab to Exit", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, 2},
        {"Tab round to OK",
         {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier}}, 1},
        {"Shift+Tab to Cancel", {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return, Qt::NoModifier}}, 2},
    };
    for (const KeysCase& t : cases) {
        // Reset for each case, since the fixture keeps it between showings.
        stillOpen = false;
        EXPECT_EQ(ShowAndType(t.keys), t.result) << t.what;
        EXPECT_FALSE(stillOpen) << t.what << ": the keys did not end the box";
        EXPECT_EQ(focusAtStart, "BUTTON_OK1") << t.what;
    }
}

TEST_F(MessageBoxTest, IsWorkedByTheKeyboardAsTheWindowItCameFrom)
{
    // The same box shown again: the keyboard mode of its first showing
    // must not stay with it.
    for (const bool keyboard : {true, false, true}) {
        SetKeyboardMode(main, keyboard);
        // seen starts opposite to the expected value, so the check fails if whileShown never ran.
        bool seen = !keyboard;
        whileShown = [&] { seen = KeyboardMode(form); };
        ShowAndClick(20, 100);
        EXPECT_EQ(seen, keyboard);
    }
}

TEST_F(MessageBoxTest, AnnouncesItselfAsAnAlertWithItsTitleAndMessageOnce)
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name, description;
    std::vector<std::pair<QAccessible::Role, QString>> children;
    whileShown = [&] {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&form);
        role = box->role();
        name = box->text(QAccessible::Name);
        description = box->text(QAccessible::Description);
        QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(form.ImageHint());
        for (int i = 0; i < surface->childCount(); ++i)
            children.emplace_back(surface->child(i)->role(), surface->child(i)->text(QAccessible::Name));
    };
    ShowAndClick(20, 100);
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_EQ(name, "Title");
    // The message is read from its texts; a description too would read it twice.
    EXPECT_TRUE(description.isEmpty()) << description.toStdString();
    const auto has = [&](QAccessible::Role r, const QString& n) {
        return std::find(children.begin(), children.end(), std::pair{r, n}) != children.end();
    };
    EXPECT_TRUE(has(QAccessible::StaticText, "Message"));
    EXPECT_TRUE(has(QAccessible::StaticText, "Note"));
    EXPECT_TRUE(has(QAccessible::Button, "OK"));
    EXPECT_TRUE(has(QAccessible::Button, "Cancel"));
}

TEST_F(MessageBoxTest, EveryChildAScreenReaderSeesHasAName)
{
    std::vector<std::pair<QAccessible::Role, QString>> children;
    whileShown = [&] {
        QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(form.ImageHint());
        for (int i = 0; i < surface->childCount(); ++i)
            children.emplace_back(surface->child(i)->role(), surface->child(i)->text(QAccessible::Name));
    };
    // An empty note leaves the note line blank, and the loop below still expects every child the
    // surface offers to have a name.
    ShowAndClick(20, 100, "Title", {});  // no note: its line shows nothing
    EXPECT_NE(std::find(children.begin(), children.end(), std::pair{QAccessible::Button, QString("Close")}),
              children.end())
        << "the close button shows only a picture and is named for what it does";
    for (const auto& [role, name] : children)
        EXPECT_FALSE(name.isEmpty()) << "a child of role " << role << " has no name";
}

} // namespace
} // namespace halcyrix::test
