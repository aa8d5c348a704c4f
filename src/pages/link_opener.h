#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace halcyrix {

// Opens the links of the WWW and Help controls with the desktop's opener
// (xdg-open) and tells when the desktop could not: no opener, a file that
// is not there, or an opener that gives up (no program for the link, a bad
// address). An opener still running after a while has started something
// and counts as done.
class LinkOpener : public QObject {
    Q_OBJECT

public:
    using Failed = std::function<void(const QUrl& target)>;

    explicit LinkOpener(Failed failed, QObject* parent = nullptr);
    ~LinkOpener() override;

    void Open(const QUrl& target);
    // The opener to run with the link as its one argument; xdg-open unless a
    // test says otherwise. Empty: Qt's own opening, which only says whether
    // it could start an opener.
    void SetOpener(QString program) { opener_ = std::move(program); }

private:
    Failed failed_;
    QString opener_;
};

} // namespace halcyrix
