#include "platform/local_listener.h"

#include "support/event_loop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace halcyrix {
namespace {

UniqueFd ConnectTo(const std::string& path)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fd.reset();
    return fd;
}

using test::PumpUntil;

// Uses up every file descriptor the process may open, for as long as it lives.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // A low limit keeps the hoard small.
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            hoard_.emplace_back(fd);
    }
    ~DescriptorsUsedUp()
    {
        hoard_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool Exhausted() const
    {
        const UniqueFd probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        return !probe && errno == EMFILE;
    }

private:
    rlimit saved_{};
    std::vector<UniqueFd> hoard_;
};

TEST(LocalListener, KeepsListeningWhenTheProcessRunsOutOfDescriptors)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitizers probe memory through a pipe of their own, so with no
    // descriptor left they take every checked call for a fault.
    GTEST_SKIP() << "needs descriptors the sanitizers use themselves";
#endif
#endif
    test::TempDir dir;
    const std::string path = (dir / "listen.sock").string();
    LocalListener listener;
    ASSERT_EQ(listener.Listen(path), 0);
    std::vector<UniqueFd> accepted;
    QObject::connect(&listener, &LocalListener::Accepted, [&](int fd) { accepted.emplace_back(fd); });

    // Three peers wait in the queue while no descriptor is left to take them.
    std::vector<UniqueFd> peers;
    for (int i = 0; i < 3; ++i)
        peers.push_back(ConnectTo(path));
    {
        DescriptorsUsedUp usedUp;
        ASSERT_TRUE(usedUp.Exhausted());
        EXPECT_TRUE(PumpUntil([&] { return listener.Refused() == 3; }, 3000)) << "refused: " << listener.Refused();
        EXPECT_TRUE(listener.Listening());
        EXPECT_TRUE(std::filesystem::is_socket(path)) << "the socket file stays";
        EXPECT_TRUE(accepted.empty());
    }
    // With descriptors again, the next peer is taken as usual.
    const UniqueFd next = ConnectTo(path);
    ASSERT_TRUE(next);
    EXPECT_TRUE(PumpUntil([&] { return accepted.size() == 1; }, 3000));
}

TEST(LocalListener, RemovesOnlyItsOwnSocketFile)
{
    test::TempDir dir;
    const std::string path = (dir / "listen.sock").string();
    {
        LocalListener listener;
        ASSERT_EQ(listener.Listen(path), 0);
        ASSERT_NE(LocalListener().Listen(path), 0) << "a name in use is not taken";
        EXPECT_TRUE(std::filesystem::is_socket(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    LocalListener first;
    ASSERT_EQ(first.Listen(path), 0);
    std::filesystem::remove(path);
    LocalListener second;
    ASSERT_EQ(second.Listen(path), 0);
    first.Close();
    EXPECT_TRUE(std::filesystem::is_socket(path)) << "the second listener's file stays";
}

} // namespace
} // namespace halcyrix
