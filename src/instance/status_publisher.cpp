#include "instance/status_publisher.h"

#include "platform/local_stream.h"

#include <algorithm>

namespace halcyrix {

StatusPublisher::StatusPublisher(QObject* parent) : QObject(parent) {}

int StatusPublisher::Followers() const
{
    return static_cast<int>(std::count_if(followers_.begin(), followers_.end(),
                                          [](const QPointer<LocalStream>& s) { return s && s->Connected(); }));
}

void StatusPublisher::Publish(const MouseStatus& status)
{
    if (status == current_)
        return;
    current_ = status;
    std::erase_if(followers_, [](const QPointer<LocalStream>& s) { return !s || !s->Connected(); });
    const QByteArray record = EncodeStatusRecord(current_);
    // A copy: a follower let go leaves the list meanwhile.
    for (const QPointer<LocalStream>& follower : std::vector(followers_))
        if (follower)
            Send(*follower, record);
}

void StatusPublisher::Serve(LocalStream* socket, bool follow)
{
    const QByteArray record = EncodeStatusRecord(current_);
    if (!follow) {
        // A few bytes on a local socket leave at once.
        socket->Write(record);
        socket->Abort();
        return;
    }
    std::erase_if(followers_, [](const QPointer<LocalStream>& s) { return !s || !s->Connected(); });
    followers_.emplace_back(socket);
    // What a follower sends is dropped, so that its close is seen.
    socket->ReadAll();
    connect(socket, &LocalStream::ReadyRead, socket, [socket] { socket->ReadAll(); });
    Send(*socket, record);
}

void StatusPublisher::Send(LocalStream& socket, const QByteArray& record)
{
    // The kernel's buffer takes many records first: whatever waits here
    // beyond that is a follower that has stopped reading.
    if (socket.Unsent() + record.size() > kMaxQueuedRecords * (kStatusRecordLengthSize + kMaxStatusRecordSize)) {
        socket.Abort();
        return;
    }
    socket.Write(record);
}

} // namespace halcyrix
