/*
 * Tests HeldNodeWatch with an ordinary file in place of the device node. One descriptor holds an
 * exclusive flock on the file. The callback must run once when that holder closes and not for
 * opens or closes that leave the lock held. The callback must also run at once when nobody holds
 * the lock as the watch starts, and it must still run eventually for a path that cannot be watched
 * for events.
 */
#include "hid/held_node_watch.h"

#include "platform/unique_fd.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

// Opens the file read-write and takes a non-blocking exclusive flock, expecting it to succeed.
UniqueFd LockedOpen(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
    return fd;
}

// Events are pumped in slices of at most 10 ms until the time runs out, so timers and file
// notifications get delivered.
void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A file stands in for the device node: the watch needs only its close
// events and the kernel's lock list.
class HeldNodeWatchTest : public testing::Test {
protected:
    HeldNodeWatchTest() { WriteText(node, ""); }

    TempDir dir;
    std::string node = (dir / "hidraw0").string();
    int mayBeFree = 0;
};

TEST_F(HeldNodeWatchTest, TheHoldersCloseWakesItAndOtherClosesDoNot)
{
    UniqueFd holder = LockedOpen(node);
    HeldNodeWatch watch(node, [&] { ++mayBeFree; });
    ASSERT_TRUE(watch.WatchesEvents());
    // What the program's own failed attempt does, and a reader that holds no lock.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The lock fails even inside this process, because flock belongs to an open file
        // description and each open makes a new one.
        const UniqueFd again(::open(node.c_str(), O_RDWR | O_CLOEXEC));
        EXPECT_NE(::flock(again.get(), LOCK_EX | LOCK_NB), 0);
    }
    { const UniqueFd reader(::open(node.c_str(), O_RDONLY | O_CLOEXEC)); }
    // Half a second gives a wrong callback time to show up.
    RunFor(500);
    EXPECT_EQ(mayBeFree, 0) << "closes that leave the lock held are no reason to try";

    holder.reset();
    EXPECT_TRUE(PumpUntil([&] { return mayBeFree > 0; }, 5000));
    // Another 300 ms after the first callback checks that the holder's close is reported only
    // once.
    RunFor(300);
    EXPECT_EQ(mayBeFree, 1);
}

TEST_F(HeldNodeWatchTest, AHolderThatLetGoBeforeTheWatchBeganIsNotWaitedFor)
{
    HeldNodeWatch watch(node, [&] { ++mayBeFree; });
    // No events are pumped, so the callback must have run inside the constructor.
    EXPECT_EQ(mayBeFree, 1);
}

TEST_F(HeldNodeWatchTest, WhereNothingCanBeWatchedItLooksNowAndThen)
{
    HeldNodeWatch watch((dir / "gone").string(), [&] { ++mayBeFree; });
    EXPECT_FALSE(watch.WatchesEvents());
    // With no events to watch, the callback comes only from the periodic look, so up to 10 s is
    // allowed.
    EXPECT_TRUE(PumpUntil([&] { return mayBeFree > 0; }, 10000));
}

} // namespace
} // namespace halcyrix::test
