#pragma once

#include "instance/mouse_status.h"
#include "instance/single_instance.h"
#include "instance/status_request.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace halcyrix {

// Follows the running program's status across its restarts: while one runs,
// each status it pushes; while none does, nothing (nullopt), until the
// runtime folder shows one again. It never polls: the socket brings the
// changes and the folder's watch the program's coming.
class StatusFollower : public QObject {
    Q_OBJECT

public:
    // `show` gets the status, or nullopt while no program runs, each time it
    // changes; `problem` why a running program could not be followed (the
    // follower then waits for it to be started again).
    StatusFollower(QString folder, std::function<void(const std::optional<MouseStatus>&)> show,
                   std::function<void(const std::string&)> problem, QObject* parent = nullptr);

    void Start();

private:
    void Look();
    void Ended(StatusRequest::End end);
    void Show(const std::optional<MouseStatus>& status);
    void Watch();

    QString folder_;
    SingleInstance instance_;
    std::function<void(const std::optional<MouseStatus>&)> show_;
    std::function<void(const std::string&)> problem_;
    QFileSystemWatcher watcher_;
    std::unique_ptr<StatusRequest> request_;
    // A copy that could not be followed: not asked again until it changes.
    bool refused_ = false;
    bool shownOnce_ = false;
    std::optional<MouseStatus> shown_;
};

} // namespace halcyrix
