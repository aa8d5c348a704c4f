#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace halcyrix {

class SkinImageView;
class TSkin;

// The box's own texts in the interface language, given by the caller.
struct MessageBoxCaptions {
    QString Warning;  // the title when none is given
    QString Ok;
    QString Cancel;
    QString Close;  // what screen readers call the close button
};

// The skinned modal message box: a borderless window whose whole face is a
// surface built anew for every message.
class TFormHint : public QDialog {
    Q_OBJECT

public:
    explicit TFormHint(QWidget* parent = nullptr);
    ~TFormHint() override;

    // Ends a message that is showing as Cancel does (the receiver went, the
    // program ends): its question is answered no.
    void Cancel();

    SkinImageView* ImageHint() const { return imageHint_; }
    TSkin* Surface() const { return surface_.get(); }

protected:
    // Tab goes through the box's buttons.
    bool focusNextPrevChild(bool next) override;

private:
    friend int ShowMessageBox(TFormHint&, const QString&, const QString&, const QString&, const QString&,
                              QWidget*, const MessageBoxCaptions&, const QString&);
    SkinImageView* imageHint_;  // owned by the dialog as its child
    std::unique_ptr<TSkin> surface_;
};

// Shows `message` with `title` (the Warning caption when empty) and
// `note` on the skin `skinFile` of `skinFolder`, centred over `mainWindow`,
// modally. Returns 1 for OK and 2 for Cancel (also when closed otherwise).
int ShowMessageBox(TFormHint& form, const QString& skinFile, const QString& message, const QString& title,
                   const QString& note, QWidget* mainWindow, const MessageBoxCaptions& captions,
                   const QString& skinFolder);

} // namespace halcyrix
