#include "platform/file_io.h"

#include "platform/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder)
{
    // Makes the rename itself durable; a failure here leaves the file valid.
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

} // namespace

namespace {

// Up to `cap` bytes of a regular file.
FileRead ReadPrefix(const std::filesystem::path& path, std::size_t cap)
{
    FileRead result;
    const auto fail = [&result](FileProblem problem, int error = 0) {
        result.Problem = problem;
        result.Error = error;
        result.Bytes.clear();
        return result;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        // ENOTDIR: a file stands where a folder of the path should be.
        return fail(errno == ENOENT || errno == ENOTDIR ? FileProblem::Missing : FileProblem::Unreadable, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(FileProblem::Unreadable, errno);
    if (!S_ISREG(st.st_mode))
        return fail(FileProblem::NotRegularFile);

    // Sized once from the file's length (a file may still grow or shrink
    // while it is read; the loop takes what is there, up to the cap).
    std::vector<std::uint8_t>& bytes = result.Bytes;
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, cap));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= cap)
                break;
            bytes.resize(std::min(cap, bytes.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(FileProblem::Unreadable, errno);
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return result;
}

} // namespace

FileRead ReadDataFile(const std::filesystem::path& path, std::size_t limit)
{
    // One byte more than the limit tells an oversized file.
    FileRead read = ReadPrefix(path, std::min(limit, std::numeric_limits<std::size_t>::max() - 1) + 1);
    if (read.Ok() && read.Bytes.size() > limit) {
        read.Problem = FileProblem::TooLarge;
        read.Bytes.clear();
    }
    return read;
}

std::string DescribeProblem(const FileRead& read, std::size_t limit)
{
    switch (read.Problem) {
    case FileProblem::None:
        return "was read";
    case FileProblem::Missing:
        return "does not exist";
    case FileProblem::NotRegularFile:
        return "is not a regular file";
    case FileProblem::Unreadable:
        return "cannot be read (" + std::string(std::strerror(read.Error)) + ")";
    case FileProblem::TooLarge:
        return "is larger than " + std::to_string(limit) + " bytes";
    }
    return "cannot be read";
}

std::optional<std::vector<std::uint8_t>> ReadFileLimited(const std::filesystem::path& path, std::size_t limit)
{
    FileRead read = ReadPrefix(path, limit);
    if (!read.Ok())
        return std::nullopt;
    return std::move(read.Bytes);
}

namespace {

// Where a write to `path` lands: the file itself, or the end of a chain of
// symbolic links.
std::filesystem::path WriteTarget(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path target = path;
    for (int hops = 0; hops < 16 && std::filesystem::is_symlink(target, ec); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

enum class RenameMode { Replace, NoReplace };

// Writes `bytes` to a temporary file beside `target`, flushes it to disk and
// renames it to `target`: the file appears whole or not at all. 0 or an errno.
int PlaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t mode,
              RenameMode rename)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkstemp(temp.data()));
    if (!fd)
        return errno;
    ::fchmod(fd.get(), mode);  // mkstemp creates the file private

    int error = 0;
    if (!WriteAll(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0)
        error = errno;
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    const unsigned flags = rename == RenameMode::NoReplace ? RENAME_NOREPLACE : 0;
    if (error == 0 && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), flags) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    SyncFolder(folder);
    return 0;
}

} // namespace

int WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path target = WriteTarget(path);
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // Only an ordinary file is ours to replace, and only when the user
        // lets us write it: a file made read-only stays as it is.
        if (!S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        // Write bits all cleared is read-only for everyone, the superuser too.
        if (::access(target.c_str(), W_OK) != 0)
            return errno;
        if ((st.st_mode & 0222) == 0)
            return EACCES;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    return PlaceFile(target, bytes, mode, RenameMode::Replace);
}

int WriteFile(const std::filesystem::path& path, std::string_view text)
{
    return WriteFile(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int CreateNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    return PlaceFile(path, bytes, 0644, RenameMode::NoReplace);
}

std::optional<std::filesystem::path> KeepRejectedFile(const std::filesystem::path& path)
{
    constexpr int kMaxKeptCopies = 100;
    for (int n = 0; n < kMaxKeptCopies; ++n) {
        std::filesystem::path bad = path;
        bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        // Never over anything that is already there, file or folder.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bad.c_str(), RENAME_NOREPLACE) == 0)
            return bad;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

int CreateFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    // The overload that reports instead of throwing: a path that cannot be
    // looked at (a loop of links, no permission) is a failure to return.
    std::error_code probe;
    if (std::filesystem::is_directory(folder, probe))
        return 0;
    if (ec && ec.value() != EEXIST)
        return ec.value();
    return probe ? probe.value() : ENOTDIR;
}

} // namespace halcyrix
