#pragma once

#include "platform/unique_fd.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace halcyrix::test {

// A virtual device that misbehaves as told, served from a thread of its own
// with plain sockets, so that the program's waits cannot starve it.
class FakeSocketDevice {
public:
    enum class Behaviour {
        HelloThenClose,   // says hello and hangs up 50 ms later
        SlowHello,        // sends its hello one byte every half second
        FloodOnOpen,      // answers an open with endless input frames
        NeverAccept,      // answers an open with the first byte of an accept
        AcceptWithReport, // accepts with a battery report in the same write
        AckThenGarbage,   // acknowledges the first command, then sends bytes that are no frame
        Receiver,         // a working receiver: accepts every open, echoes every command
        Silent,           // takes the connection and never says a word
    };

    // `listenAfterMs`: how long its socket file is there before it listens,
    // as when a device is slow to start.
    FakeSocketDevice(const std::filesystem::path& socketPath, Behaviour behaviour, int listenAfterMs = 0);
    ~FakeSocketDevice();
    FakeSocketDevice(const FakeSocketDevice&) = delete;
    FakeSocketDevice& operator=(const FakeSocketDevice&) = delete;

    // How many times the program hung up on it.
    int HangUps() const { return hangUps_; }

private:
    void Serve(Behaviour behaviour, int listenAfterMs);
    void Talk(int client, Behaviour behaviour);
    void ServeAsReceiver(int client);

    UniqueFd listener_;
    UniqueFd stop_;  // eventfd that ends the thread
    std::atomic<int> hangUps_{0};
    std::thread thread_;
};

} // namespace halcyrix::test
