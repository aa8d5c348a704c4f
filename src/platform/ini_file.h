#pragma once

#include "platform/file_io.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halcyrix {

// An INI file with the semantics the settings rely on: case-insensitive
// section and key names, values trimmed (and one pair of surrounding quotes
// removed), and a written key changing that key's line only, every other
// byte of the file as it was. Every write goes to disk at once, atomically.
class IniFile {
public:
    // Settings files are small; anything larger is not ours to rewrite.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    // Loads the file; a missing or unreadable file reads as empty, and one
    // that is there but cannot be read is never written (Problem tells why).
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    // Parses text that did not come from a file (tests, fuzzing).
    static IniFile FromText(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // Every key of a section with its value, in file order.
    std::vector<std::pair<std::string, std::string>> SectionEntries(std::string_view section) const;

    bool HasSection(std::string_view section) const;

    // Sets the key and writes the file; false when the file cannot be written,
    // or is there but could not be read (writing it would lose its content).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The errno of the last write that failed in writing; 0 when it did not
    // (or was refused because the file could not be read).
    int WriteError() const { return writeError_; }

    // Why the file could not be read; None when it was, Missing when absent.
    FileProblem Problem() const { return read_.Problem; }
    std::string DescribeProblem() const;

    std::string Text() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    IniFile();
    struct Document;
    std::filesystem::path path_;
    std::unique_ptr<Document> doc_;
    FileRead read_;     // the file as read: its bytes are what a write edits
    int writeError_ = 0;
};

} // namespace halcyrix
