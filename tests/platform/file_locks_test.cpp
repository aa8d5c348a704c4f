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
    EXPECT_FALSE(LockHolder((dir / "node").string()).has_value());
    const UniqueFd fd(::open((dir / "node").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(LockHolder((dir / "node").string()), ::getpid());
    EXPECT_NE(DescribeProcess(::getpid()).find("process " + std::to_string(::getpid()) + " ("), std::string::npos);
    EXPECT_FALSE(LockHolder((dir / "gone").string()).has_value());
}

} // namespace
} // namespace halcyrix
