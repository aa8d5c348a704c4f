#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace halcyrix {

// Reads at most `limit` bytes of a file; nullopt when it cannot be opened or
// read. Callers that expect an exact size pass that size + 1, so an oversized
// file shows without reading all of it.
std::optional<std::vector<std::uint8_t>> ReadFileLimited(const std::filesystem::path& path, std::size_t limit);

// Replaces `path` with `bytes` so that the old or the new content survives a
// crash or a full disk, never a mixture: a temporary file in the same folder
// is written, flushed to disk and renamed over the target.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// Moves a rejected file aside to `<name>.bad` (replacing an older one), so
// that replacing it with defaults never destroys the user's data.
bool KeepRejectedFile(const std::filesystem::path& path);

// Creates the folder (one level, like the profile and macro writers expect);
// true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder);

} // namespace halcyrix
