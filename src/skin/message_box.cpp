#include "skin/message_box.h"

#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/skin.h"

namespace halcyrix {

TFormHint::TFormHint(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    imageHint_ = new SkinImageView(this);  // owned by the dialog
    imageHint_->move(0, 0);
}

TFormHint::~TFormHint() = default;

bool TFormHint::focusNextPrevChild(bool next) { return MoveKeyboardFocus(*this, next); }

void TFormHint::Cancel()
{
    if (isVisible())
        done(2);
}

int ShowMessageBox(TFormHint& form, const QString& skinFile, const QString& message, const QString& title,
                   const QString& note, QWidget* mainWindow, const MessageBoxCaptions& captions,
                   const QString& skinFolder)
{
    form.surface_.reset();
    form.surface_ = std::make_unique<TSkin>(skinFolder, skinFile, 0, 0, &form, form.ImageHint(),
                                            [&form](TSkin&, TSkinButton& control) {
                                                const int index = IndexOfName(
                                                    control.Name, {"BUTTON_OK1", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"});
                                                if (index == 0 || index == 1)
                                                    form.done(1);
                                                else if (index == 2 || index == 3)
                                                    form.done(2);
                                            });
    TSkin& surface = *form.surface_;

    const QSize size = form.ImageHint()->size();
    form.setFixedSize(size);
    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        form.move(main.left() + (main.width() - size.width()) / 2, main.top() + (main.height() - size.height()) / 2);
    }
    surface.ApplyWindowShape(kWhite);

    const QString shownTitle = title.isEmpty() ? captions.Warning : title;
    // Task switchers and screen readers name the box by the title it shows;
    // they read the message from its texts.
    form.setWindowTitle(shownTitle);
    const SkinRect own{};
    surface.SetLabel("Caption Title", shownTitle, 0, 14, kAccentColour, true, false, own);
    surface.SetLabel("Caption Message", message, 0, 12, kWhite, true, true, own);
    surface.SetLabel("Caption Message1", note, 0, 10, kWhite, true, false, own);
    // A note too long for its line (a path) keeps its start and its end.
    surface.SetElide("Caption Message1", Qt::ElideMiddle);
    surface.SetLabel("BUTTON_OK1", captions.Ok, 0, 10, kWhite, false, false, own);
    surface.SetLabel("BUTTON_OK", captions.Ok, 0, 10, kWhite, false, false, own);
    surface.SetLabel("BUTTON_CANCEL", captions.Cancel, 0, 10, kWhite, false, false, own);
    surface.SetAccessibleName("BUTTON_EXIT", captions.Close);
    // The keyboard starts on OK, ringed when the window it came from is
    // worked by the keyboard.
    InheritKeyboardMode(form, mainWindow);
    FocusFirstOf(*form.ImageHint(), {"BUTTON_OK1", "BUTTON_OK"});
    surface.PaintAll();

    const int result = form.exec();
    form.surface_.reset();
    // The window the box came from takes the clicks back, also where no
    // window manager hands them on.
    if (mainWindow != nullptr && mainWindow->isVisible())
        mainWindow->activateWindow();
    return result == 1 ? 1 : 2;
}

} // namespace halcyrix
