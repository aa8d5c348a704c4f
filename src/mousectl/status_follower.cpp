#include "mousectl/status_follower.h"

#include "mousectl/commands.h"
#include "mousectl/status_text.h"
#include "platform/runtime_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <ostream>

namespace halcyrix {

StatusFollower::StatusFollower(QString folder, std::function<void(const std::optional<MouseStatus>&)> show,
                               std::function<void(const std::string&)> problem, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), instance_(folder_), show_(std::move(show)),
      problem_(std::move(problem))
{
    // The folder's own changes (the socket made, the lock taken) and, while
    // it is not there yet, its parent's.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        // A copy that could not be followed is asked again once its own
        // folder changes (it was started again), not at every change of
        // the user's runtime folder, so that it is not told about again and again.
        if (path == folder_)
            refused_ = false;
        Watch();
        Look();
    });
}

void StatusFollower::Start()
{
    Watch();
    Look();
}

void StatusFollower::Watch()
{
    const QString parent = QFileInfo(folder_).absolutePath();
    for (const QString& path : {parent, folder_})
        if (!watcher_.directories().contains(path) && QFileInfo(path).isDir())
            watcher_.addPath(path);
}

void StatusFollower::Look()
{
    if (request_ || refused_)
        return;
    if (!instance_.CopyRunning()) {
        Show(std::nullopt);
        return;
    }
    request_ = std::make_unique<StatusRequest>(instance_, true);
    request_->Start([this](const MouseStatus& status) { Show(status); },
                    [this](StatusRequest::End end) {
                        // Not from inside the request's own handler.
                        QTimer::singleShot(0, this, [this, end] { Ended(end); });
                    });
}

void StatusFollower::Ended(StatusRequest::End end)
{
    const std::string problem = request_ ? request_->Problem() : std::string();
    request_.reset();
    if (end == StatusRequest::End::Unknown || end == StatusRequest::End::Failed) {
        problem_(problem);
        // Asked again once the folder changes: when the program is started
        // again, or a crowd of connections has gone.
        refused_ = true;
        Show(std::nullopt);
        return;
    }
    // Closed: the program ended (or let this follower go as too slow);
    // it may already be back.
    Look();
    if (!request_)
        Show(std::nullopt);
}

void StatusFollower::Show(const std::optional<MouseStatus>& status)
{
    if (shownOnce_ && status == shown_)
        return;
    shownOnce_ = true;
    shown_ = status;
    show_(status);
}

int FollowStatus(bool json, std::ostream& out, std::ostream& err)
{
    StatusFollower follower(
        DefaultRuntimeFolder(),
        [json, &out](const std::optional<MouseStatus>& status) {
            out << (json ? StatusJson(status, StatusSource::RunningProgram)
                         : StatusLine(status, StatusSource::RunningProgram))
                << std::endl;
        },
        [&err](const std::string& problem) { err << "halcyrix-mousectl: " << problem << std::endl; });
    follower.Start();
    return QCoreApplication::exec();
}

} // namespace halcyrix
