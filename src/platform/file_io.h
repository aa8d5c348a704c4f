#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halcyrix {

// Why a file's bytes could not be had.
enum class FileProblem {
    None,
    Missing,
    NotRegularFile,  // a folder, FIFO, device... never opened for reading
    Unreadable,      // the system refused (permissions, I/O error); see Error
    TooLarge,        // more bytes than the reader takes
};

struct FileRead {
    FileProblem Problem = FileProblem::None;
    int Error = 0;  // errno, for Unreadable
    std::vector<std::uint8_t> Bytes;

    bool Ok() const { return Problem == FileProblem::None; }
    // Whether the file is there: every problem but Missing means something
    // stands at the path that must not be written over unread.
    bool Exists() const { return Problem != FileProblem::Missing; }
};

// Reads a whole regular file of at most `limit` bytes. Opens without
// blocking, so a FIFO or device in the file's place is refused at once.
FileRead ReadDataFile(const std::filesystem::path& path, std::size_t limit);

// "cannot be read (Permission denied)", "is not a regular file", ...
std::string DescribeProblem(const FileRead& read, std::size_t limit);

// Reads at most `limit` bytes of a regular file; nullopt when it cannot be
// opened or read. Callers that expect an exact size pass that size + 1, so an
// oversized file shows without reading all of it.
std::optional<std::vector<std::uint8_t>> ReadFileLimited(const std::filesystem::path& path, std::size_t limit);

// Replaces the file at `path` with `bytes` so that the old or the new content
// survives a crash or a full disk, never a mixture: a temporary file beside
// it is written, flushed to disk and renamed over it. A symbolic link is
// written through (its target is replaced, the link stays). The write is
// refused, and the file left as it is, when the target is read-only to us or
// is not a regular file. A new file gets mode 0644; a replaced one keeps its
// mode. Returns 0, or the errno that explains the failure.
int WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
int WriteFile(const std::filesystem::path& path, std::string_view text);

// The same, as success or failure.
inline bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    return WriteFile(path, bytes) == 0;
}
inline bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text)
{
    return WriteFile(path, text) == 0;
}

// Creates the file at `path` holding `bytes`, in the same way: it appears
// whole or not at all, never empty or cut short by a full disk. Anything
// already at `path` (a file, a link, a folder) is left alone and the result
// is EEXIST. Mode 0644. Returns 0, or the errno that explains the failure.
int CreateNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Moves a rejected file aside to a free name (`<name>.bad`, `<name>.bad.1`,
// ...) so that replacing it never destroys the user's data; where it went, or
// nullopt when it could not be moved.
std::optional<std::filesystem::path> KeepRejectedFile(const std::filesystem::path& path);

// Creates the folder (one level, like the profile and macro writers expect);
// 0 when it exists afterwards, otherwise the errno that explains why not.
int CreateFolder(const std::filesystem::path& folder);
inline bool EnsureFolder(const std::filesystem::path& folder) { return CreateFolder(folder) == 0; }

} // namespace halcyrix
