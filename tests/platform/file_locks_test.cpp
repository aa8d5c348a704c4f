/*
 * Checks the lock helpers against real flock locks taken by this process. LockHolder names the
 * process holding a file, and LockStateOf reports Free, Held or Unknown. TryLockFile takes an
 * instance lock and writes the holder's PID into the file. Each lock lives in a UniqueFd, so
 * closing or resetting that descriptor is what releases it.
 */
#include "platform/file_locks.h"

#include "platform/unique_fd.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(LockHolder, NamesTheProcessThatHoldsTheFile)
{
    test::TempDir dir;
    test::WriteText(dir / "node", "");
    // Before any flock the file has no holder, so the result is empty.
    EXPECT_FALSE(LockHolder((dir / "node").string()).has_value());
    const UniqueFd fd(::open((dir / "node").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
    // The holder found is this test's own process, which took the flock just above.
    EXPECT_EQ(LockHolder((dir / "node").string()), ::getpid());
    EXPECT_NE(DescribeProcess(::getpid()).find("process " + std::to_string(::getpid()) + " ("), std::string::npos);
    EXPECT_FALSE(LockHolder((dir / "gone").string()).has_value());
}

TEST(LockStateOf, SaysWhetherAnyoneHoldsTheFileWithoutOpeningIt)
{
    test::TempDir dir;
    const std::string node = (dir / "node").string();
    test::WriteText(node, "");
    EXPECT_EQ(LockStateOf(node), LockState::Free);
    {
        const UniqueFd fd(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
        // The state is Held even though the lock was taken through a read-only descriptor.
        EXPECT_EQ(LockStateOf(node), LockState::Held);
    }
    EXPECT_EQ(LockStateOf(node), LockState::Free) << "the lock goes with its holder's close";
    // A path that does not exist reports Unknown, not Free.
    EXPECT_EQ(LockStateOf((dir / "gone").string()), LockState::Unknown);
}

TEST(TryLockFile, TheKernelLockDecidesNotWhatTheFileSays)
{
    test::TempDir dir;
    const std::string path = (dir / "instance.lock").string();
    test::WriteText(path, "garbage that names no process");
    LockAttempt first = TryLockFile(path);
    ASSERT_EQ(first.State, LockAttempt::Result::Taken) << first.Problem;
    // On success the file's old text is replaced by the PID and a newline. What the file said
    // before did not stop the lock.
    EXPECT_EQ(test::ReadText(path), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(TryLockFile(path).State, LockAttempt::Result::HeldByAnother);
    first.Fd.reset();
    EXPECT_EQ(TryLockFile(path).State, LockAttempt::Result::Taken) << "free once its holder lets go";

    std::filesystem::create_directory(dir / "folder");
    EXPECT_NE(TryLockFile((dir / "folder").string()).Problem.find("is a folder"), std::string::npos);
    std::filesystem::create_symlink(path, dir / "link");
    const LockAttempt link = TryLockFile((dir / "link").string());
    // A symbolic link is refused with Failed and a message naming the link, instead of the lock
    // being taken on its target.
    EXPECT_EQ(link.State, LockAttempt::Result::Failed);
    EXPECT_NE(link.Problem.find("symbolic link"), std::string::npos);
}

} // namespace
} // namespace halcyrix
