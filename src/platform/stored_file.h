#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace halcyrix {

// What loading a fixed-size data file (a profile, the macro library) did.
enum class StoredFileState {
    Loaded,     // the file was valid
    Created,    // there was none: the defaults were saved (see Saved)
    Replaced,   // it was rejected, moved aside to KeptAs, and the defaults saved in its place
    LeftAlone,  // it could not be read or not be replaced: the defaults are used, the file is as it was
};

struct StoredFileOutcome {
    StoredFileState State = StoredFileState::Loaded;
    std::string Problem;       // why the file was not used: "has a wrong checksum", "cannot be read (...)"
    std::string WriteProblem;  // why the defaults could not be written or the file not moved aside
    std::optional<std::filesystem::path> KeptAs;
    bool Saved = false;  // Created / Replaced: the defaults are on disk
};

struct StoredFileHandlers {
    // Checks the bytes: an empty text accepts (and takes) them, any other
    // says why they are rejected.
    std::function<std::string(std::span<const std::uint8_t>)> Accept;
    // Puts the defaults in memory.
    std::function<void()> UseDefaults;
    // Writes what is in memory to the file: 0 or an errno.
    std::function<int()> Save;
};

// Loads `path`, a file of exactly `size` bytes. A missing file is created
// from the defaults. A rejected file is moved aside to a free name and the
// defaults are saved in its place; when that fails it is put back. A file
// that cannot be read is never written over.
StoredFileOutcome LoadStoredFile(const std::filesystem::path& path, std::size_t size, const StoredFileHandlers& handlers);

// One line saying what happened to `path`, for people: "loaded ...",
// "replaced invalid ... (has a wrong checksum) with <defaults>; ...".
std::string DescribeStoredFile(const std::filesystem::path& path, const StoredFileOutcome& outcome,
                               const std::string& defaults);

// Why a file of `actual` bytes is not one of `expected` bytes.
std::string WrongSize(std::size_t actual, std::size_t expected);

} // namespace halcyrix
