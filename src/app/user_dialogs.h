#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace halcyrix {

// The desktop's colour and file dialogs, behind an interface so that tests
// can answer them.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The colour chosen, or nullopt when the dialog was cancelled.
    virtual std::optional<QColor> ChooseColour(const QColor& initial) = 0;
    // A profile file to load or to save to ("Gaming Mouse Profile (*.pro)",
    // starting in `folder`); empty when cancelled.
    virtual QString OpenProfileFile(const QString& folder) = 0;
    virtual QString SaveProfileFile(const QString& folder) = 0;
};

// The dialogs of the desktop, modal over `parent`.
class DesktopDialogs final : public UserDialogs {
public:
    explicit DesktopDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QColor> ChooseColour(const QColor& initial) override;
    QString OpenProfileFile(const QString& folder) override;
    QString SaveProfileFile(const QString& folder) override;

private:
    QWidget* parent_;
};

} // namespace halcyrix
