/*
 * A thread listens on a Unix socket and serves one client at a time, following a scripted
 * Behaviour in the framed virtual-device protocol. An eventfd is the stop signal: every poll in
 * the thread watches it, and the destructor sets it and joins the thread. hangUps_ counts clients
 * seen closing the connection.
 */
#include "support/fake_socket_device.h"

#include "device/receiver_identity.h"
#include "hid/virtual_device_protocol.h"
#include "virtualmouse/mouse_firmware.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace halcyrix::test {

namespace {

QByteArray Hello() { return EncodeHello(DefaultVid, DefaultPid, ReceiverReportDescriptor()); }

QByteArray Input(std::initializer_list<std::uint8_t> data)
{
    // An input frame's payload is the command report ID followed by the given bytes.
    QByteArray payload(1, static_cast<char>(kCommandReportId));
    for (const std::uint8_t b : data)
        payload.append(static_cast<char>(b));
    return EncodeFrame(FrameType::Input, payload);
}

} // namespace

FakeSocketDevice::FakeSocketDevice(const std::filesystem::path& socketPath, Behaviour behaviour, int listenAfterMs)
    : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), stop_(::eventfd(0, EFD_CLOEXEC))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps the last byte of sun_path as the terminator, even when a long path
    // is cut.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // With a delay, the socket is bound now but listen waits for the thread, so connections are
    // refused until then.
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || (listenAfterMs == 0 && ::listen(listener_.get(), 4) != 0))
        throw std::runtime_error("cannot listen on " + socketPath.string());
    thread_ = std::thread(&FakeSocketDevice::Serve, this, behaviour, listenAfterMs);
}

FakeSocketDevice::~FakeSocketDevice()
{
    const std::uint64_t one = 1;
    // Makes the eventfd readable, which wakes whichever poll the thread is blocked in, so join can
    // return.
    [[maybe_unused]] const ssize_t n = ::write(stop_.get(), &one, sizeof one);
    thread_.join();
}

void FakeSocketDevice::Serve(Behaviour behaviour, int listenAfterMs)
{
    if (listenAfterMs > 0) {
        pollfd stop{stop_.get(), POLLIN, 0};
        // A nonzero poll means the stop signal came (or poll failed) before the delay ran out, so
        // the server never starts listening.
        if (::poll(&stop, 1, listenAfterMs) != 0 || ::listen(listener_.get(), 4) != 0)
            return;
    }
    pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    // Talk handles one client to the end before the next is accepted.
    while (::poll(fds, 2, -1) > 0 && fds[1].revents == 0) {
        const UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client)
            Talk(client.get(), behaviour);
    }
}

void FakeSocketDevice::Talk(int client, Behaviour behaviour)
{
    const auto send = [client](const QByteArray& bytes) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
        return ::send(client, bytes.data(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    };
    // Waits up to `ms` for the program (true: it sent something, which is read).
    const auto heard = [&](int ms) {
        pollfd fds[2] = {{client, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        // False on timeout, on error or once stop is signalled.
        if (::poll(fds, 2, ms) <= 0 || fds[1].revents != 0)
            return false;
        char buffer[512];
        return ::recv(client, buffer, sizeof buffer, 0) > 0;
    };
    const auto stopped = [&] {
        pollfd fd{stop_.get(), POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0;
    };

    // Never sends the hello. It waits for the program to send or close, and counts a close as a
    // hang-up.
    if (behaviour == Behaviour::Silent) {
        pollfd fds[2] = {{client, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        char byte = 0;
        if (::poll(fds, 2, -1) > 0 && fds[1].revents == 0 && ::recv(client, &byte, 1, 0) <= 0)
            ++hangUps_;
        return;
    }
    if (behaviour == Behaviour::SlowHello) {
        // Sends the hello one byte at a time, waiting up to 500 ms for the program between bytes.
        for (const char byte : Hello()) {
            if (stopped() || !send(QByteArray(1, byte)))
                return;
            heard(500);
        }
        return;
    }
    send(Hello());
    switch (behaviour) {
    case Behaviour::HelloThenClose:
        heard(50);
        return;
    case Behaviour::FloodOnOpen:
        // After the program's first message, sends the same input report without blocking until
        // stopped or a real error.
        if (heard(5000)) {
            const QByteArray report = Input({'u', 230, 0, 0, 0});
            while (!stopped()) {
                const ssize_t n = ::send(client, report.data(), static_cast<std::size_t>(report.size()),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN)
                    break;
                if (n < 0) {  // the program is not reading: wait for room, or the end
                    pollfd fds[2] = {{client, POLLOUT, 0}, {stop_.get(), POLLIN, 0}};
                    ::poll(fds, 2, 100);
                }
            }
        }
        break;
    case Behaviour::NeverAccept:
        if (heard(5000))
            send(EncodeFrame(FrameType::Accepted).left(1));
        break;
    case Behaviour::AcceptWithReport:
        if (heard(5000))
            send(EncodeFrame(FrameType::Accepted) + Input({'u', 230, 0, 0, 0}));
        break;
    case Behaviour::AckThenGarbage:
        if (heard(5000))
            send(EncodeFrame(FrameType::Accepted));
        // The second message is taken as the first command, and a report is sent followed by bytes
        // that form no frame.
        if (heard(5000))  // the first command
            send(Input({0xB2, 0, 0, 0, 0}) + QByteArray("\x7F garbage that is no frame", 27));
        break;
    case Behaviour::Receiver:
        ServeAsReceiver(client);
        return;
    case Behaviour::SlowHello:
    case Behaviour::Silent:
        break;
    }
    // Reads and discards until the program is quiet for 5 s, closes, or the stop comes.
    while (heard(5000) && !stopped()) {
    }
}

// Collects bytes and answers each complete frame: Open with Accepted, and a write with an input
// report repeating the command's first byte. A closed peer counts as a hang-up, and a send error
// or a broken stream ends the session.
void FakeSocketDevice::ServeAsReceiver(int client)
{
    QByteArray buffer;
    pollfd fds[2] = {{client, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0 && fds[1].revents == 0) {
        char chunk[512];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
            ++hangUps_;
            return;
        }
        buffer.append(chunk, n);
        bool broken = false;
        while (auto frame = TakeFrame(buffer, broken)) {
            QByteArray answer;
            if (frame->type == FrameType::Open)
                answer = EncodeFrame(FrameType::Accepted);
            else if (frame->type == FrameType::Write && frame->payload.size() > 1)  // report ID, then the command
                answer = Input({static_cast<std::uint8_t>(frame->payload[1]), 0, 0, 0, 0});
            if (!answer.isEmpty()
                && ::send(client, answer.data(), static_cast<std::size_t>(answer.size()), MSG_NOSIGNAL) < 0)
                return;
        }
        // TakeFrame found bytes it cannot frame, so the connection is dropped.
        if (broken)
            return;
    }
}

} // namespace halcyrix::test
